// What each system's file layer (fs.cpp for POSIX, fs_win32.cpp for Windows) gives the part of
// fs.cpp that reads the same everywhere: the dry run's recorder is consulted there, once, and
// these calls reach the disk.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/fs/fs.h"

namespace corvane::fs_native {

// Whether a write with `target` may go to `path`, as the real write would judge what is there
// (a symlink refused, a file in the way of a new one); LastFsError says why not.
bool CheckWriteTarget(const std::string& path, WriteTarget target);

// Replaces the file at `path` with the bytes `produce` hands out, through a temporary file put
// in its place; an existing file that already holds them is left untouched.
bool ReplaceWithProduced(const std::string& path,
                         const std::function<bool(const ByteSink&)>& produce, WriteTarget target);

// ReadFileBytes on the disk itself.
bool ReadFileFromDisk(const std::string& path, std::string& out, size_t limit);

// SameFileBytes on the disk itself.
bool SameBytesOnDisk(const std::string& a, const std::string& b);

// Keeps errno as the last failure (LastFsError); returns false.
bool FailWithErrno();

}  // namespace corvane::fs_native
