#pragma once

#include <cstdint>

// The least size of the windows of a form class. The class carries it as its static member
// `Constraints` and applies it when a form is created.
struct ConstraintsAttribute {
  int32_t MinWidth = 0;
  int32_t MinHeight = 0;
};

template <class TForm> void ApplyConstraints(TForm& AForm) {
  AForm.setMinimumSize(TForm::Constraints.MinWidth, TForm::Constraints.MinHeight);
}
