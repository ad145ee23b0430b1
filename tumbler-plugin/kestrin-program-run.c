/*
 * Runs a program without a shell and collects its standard output and error through an
 * asynchronous communicate call. A private main context drives that call until a completion flag
 * is set, while a timeout source on the same context forces the process to exit. A zero exit
 * status returns the output; otherwise the error comes from the last error line, then the signal,
 * then a bare failure message.
 */
#include "kestrin-program-run.h"

#include <gio/gio.h>
#include <string.h>
#include <tumbler/tumbler.h>

/* Filled by communicated and polled by the run loop; the run takes ownership of both buffers. */
typedef struct {
    GBytes* output;
    GBytes* diagnostics;
    GError* error;
    gboolean done;
} Communication;

static void communicated(GObject* process, GAsyncResult* result, gpointer data) {
    Communication* communication = data;
    g_subprocess_communicate_finish(G_SUBPROCESS(process), result, &communication->output,
                                    &communication->diagnostics, &communication->error);
    communication->done = TRUE;
}

static gboolean kill_process(gpointer process) {
    g_subprocess_force_exit(process);
    /* Removing the source makes the kill fire at most once. */
    return G_SOURCE_REMOVE;
}

/* The last line of the program's error output, which says why it wrote no image. */
static gchar* last_line(GBytes* diagnostics) {
    if (diagnostics == NULL) return NULL;
    gsize length = 0;
    const gchar* text = g_bytes_get_data(diagnostics, &length);
    /* Stripping first keeps a trailing newline from leaving an empty last line: "a\nb\n" becomes
       "a\nb", giving "b". */
    g_autofree gchar* copy = g_strstrip(g_strndup(text, length));
    const gchar* start = strrchr(copy, '\n');
    start = start == NULL ? copy : start + 1;
    /* An empty or non-UTF-8 line gives NULL, so the caller falls back to the signal or generic
       message. */
    return *start == '\0' || !g_utf8_validate(start, -1, NULL) ? NULL : g_strdup(start);
}

GBytes* kestrin_program_run(const gchar* const* argv, guint limit_seconds, GError** error) {
    g_autoptr(GSubprocess) process = g_subprocess_newv(
        argv, G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE, error);
    if (process == NULL) return NULL;

    /* tumbler calls its plugins on worker threads: the run gets a main context of its own. */
    g_autoptr(GMainContext) context = g_main_context_new();
    g_main_context_push_thread_default(context);
    Communication communication = {NULL, NULL, NULL, FALSE};
    g_subprocess_communicate_async(process, NULL, NULL, communicated, &communication);
    g_autoptr(GSource) limit = g_timeout_source_new_seconds(limit_seconds);
    g_source_set_callback(limit, kill_process, process, NULL);
    g_source_attach(limit, context);
    while (!communication.done) g_main_context_iteration(context, TRUE);
    g_source_destroy(limit);
    g_main_context_pop_thread_default(context);

    /* Taking both buffers here frees them on every return path. */
    g_autoptr(GBytes) output = communication.output;
    g_autoptr(GBytes) diagnostics = communication.diagnostics;
    if (communication.error != NULL) {
        g_propagate_error(error, communication.error);
        return NULL;
    }
    if (g_subprocess_get_if_exited(process) && g_subprocess_get_exit_status(process) == 0) {
        return g_steal_pointer(&output);
    }
    g_autofree gchar* reason = last_line(diagnostics);
    if (reason != NULL) {
        g_set_error_literal(error, TUMBLER_ERROR, TUMBLER_ERROR_NO_CONTENT, reason);
    } else if (g_subprocess_get_if_signaled(process)) {
        g_set_error(error, TUMBLER_ERROR, TUMBLER_ERROR_NO_CONTENT, "%s stopped by signal %d",
                    argv[0], g_subprocess_get_term_sig(process));
    } else {
        g_set_error(error, TUMBLER_ERROR, TUMBLER_ERROR_NO_CONTENT, "%s failed", argv[0]);
    }
    return NULL;
}
