#include "platform/ui/Fin.h"

#include <cstdlib>

namespace ui {

namespace {
std::function<void()>& handler()
{
    static std::function<void()> h;
    return h;
}
}  // namespace

void EndProgram()
{
    if (handler())
        handler()();
    std::exit(0);
}

void SetEndProgramHandler(std::function<void()> h)
{
    handler() = std::move(h);
}

}  // namespace ui
