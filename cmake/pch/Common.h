// Precompiled for every C++ library and test of the tree: the standard headers most files
// include and, where a target sees Qt, the Qt headers the form layer pulls into nearly every
// file. Parsing them again was about half of each file's compile time. Only outside headers go
// here: the variant build puts its own folders first on the include path, so none of ours may be
// fixed in a precompiled image.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#if __has_include(<QString>)
#include <QPointer>
#include <QString>
#endif
#if __has_include(<QImage>)
#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPen>
#endif
#if __has_include(<QWidget>)
#include <QWidget>
#endif
// Qt's lowercase keywords are off in every target (QT_NO_KEYWORDS, CMakeLists.txt).
