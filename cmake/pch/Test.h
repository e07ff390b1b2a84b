// Precompiled for the test executables: the library set and the test framework.
#pragma once

#include "Common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
