#pragma once
// How many modals are open, one inside another: the handlers a modal runs
// work one level deeper than the code that opened it.
namespace ui {

int ModalDepth();

}  // namespace ui
