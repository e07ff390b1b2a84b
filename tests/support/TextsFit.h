#pragma once
// The texts of a window that do not show whole in the font each control really gets
// (platform/vcl/TextsFit.h), for the tests.
#include "platform/vcl/TextsFit.h"

namespace kvtest {

using vcl::CutTexts;

}  // namespace kvtest
