// What each system's file layer (fs.cpp for POSIX, fs_win32.cpp for Windows) gives the write
// sinks (write_sink.h): the calls that reach the disk. The public calls of fs.h that change files
// go through the sink in use, which decides once, for both systems, whether these are made.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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

// MakeOwnDirectory; with `create` false nothing is made, and only a directory that is there
// already is accepted.
bool MakeOwnDirectory(const std::string& path, bool create);

// The calls of fs.h of the same names, on the disk.
bool OpenOrCreate(const std::string& path);
bool CreateDirectory(const std::string& path);
bool CopyDirectory(const std::string& from, const std::string& to, std::string_view pattern,
                   CopyReport& report);
bool CopyRegularFile(const std::string& from, const std::string& to);
bool RemoveTree(const std::string& path);
bool RenamePath(const std::string& from, const std::string& to);

// Reads the regular file at `path` (symlinks followed) from its start and hands each piece to
// `sink`, which returns false to stop; false (LastFsError says why) when it cannot be opened or
// read. `size` gets the file's size when it was opened.
bool ReadPieces(const std::string& path, int64_t& size, const ByteSink& sink);

// SameFileBytes on the disk itself.
bool SameBytesOnDisk(const std::string& a, const std::string& b);

// Keeps errno as the last failure (LastFsError); returns false.
bool FailWithErrno();

}  // namespace corvane::fs_native
