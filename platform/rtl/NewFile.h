#pragma once
#include <string_view>

namespace rtl {

// How making a new file went.
enum class NewFileResult {
    Created,     // the file is there, whole
    NotCreated,  // no file could be made in the folder (missing, read-only, not a folder)
    NotWritten,  // a file was made but its bytes could not be written (disk full, size quota)
    Taken,       // something already lies under the name
};

// Makes a file that must not exist yet, with `bytes`, all at once: a temporary file beside it,
// flushed, then moved onto the name only while the name is free. Whatever the result but
// Created, nothing is left behind and nothing under the name is touched.
NewFileResult CreateNewFile(std::string_view path, std::string_view bytes);

}  // namespace rtl
