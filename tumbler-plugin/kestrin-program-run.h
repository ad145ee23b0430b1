/* Runs the installed thumbnail program as tumbler's plugin needs it: no shell, a time limit. */
#ifndef KESTRIN_PROGRAM_RUN_H
#define KESTRIN_PROGRAM_RUN_H

#include <glib.h>

G_BEGIN_DECLS

/* Runs argv[0] (an absolute path) with argv, and returns what it wrote on standard output when it
   exits with status 0. Otherwise sets error with the last line it wrote on standard error, or with
   why it did not finish; it is killed once limit_seconds have passed. */
GBytes* kestrin_program_run(const gchar* const* argv, guint limit_seconds, GError** error);

G_END_DECLS

#endif
