#include "platform/drawing/GraphicsContext.h"

namespace platform {
namespace {

// Each thread has its own current context, as a drawing pass belongs to the thread that runs it.
thread_local GraphicsContext* currentContext = nullptr;

}  // namespace

GraphicsContext* GraphicsContext::current() noexcept { return currentContext; }

CurrentGraphicsContext::CurrentGraphicsContext(GraphicsContext& context) noexcept
    : previous_(currentContext) {
    currentContext = &context;
}

CurrentGraphicsContext::~CurrentGraphicsContext() { currentContext = previous_; }

}  // namespace platform
