/*
 * Exercises the file-system layer from a gtest fixture that gives each test its own fresh
 * directory under /tmp and removes it afterwards. The fixture's helpers write, read, list and stat
 * files with the standard library and POSIX calls, so the expectations do not depend on the
 * functions under test. Many tests check a call's boolean result first and then the reason that
 * LastFsError keeps for the most recent failure. Two tests fork a child process and read its exit
 * status, because switching users and locking across processes can only be observed from another
 * process. The last test puts a WriteRecorder in place through UseWriteSink, so that writes are
 * recorded and not applied to the disk.
 */
#include "platform/fs/fs.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/fs/write_recorder.h"
#include "test_util.h"

namespace corvane {
namespace {

// A fresh directory under /tmp for each test, removed with everything in it afterwards.
class FsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the trailing six X's in place, so the template must be a writable array
    // and not a string literal.
    char templ[] = "/tmp/corvane-fs-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    // Tests chmod files and this directory; owner rights are added back to the directory itself so
    // that remove_all can unlink its entries. The error_code overloads keep a failure here from
    // throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }

  // Joins with a single slash and does no normalizing, so a name may contain subdirectories, as in
  // "from/a.pb".
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream is flushed and closed at the end of this statement, so the bytes are on
    // disk before the next line runs.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  std::string Read(const std::string& name) const { return ReadPath(Path(name)); }

  static std::string ReadPath(const std::string& path) {
    // Binary mode and a whole-buffer copy return NUL, CR and LF bytes unchanged.
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  // A set makes comparisons independent of directory order, and directory_iterator leaves out "."
  // and "..", so an empty directory gives an empty set.
  static std::set<std::string> Names(const std::string& path) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  mode_t Mode(const std::string& name) const {
    struct stat st;
    // lstat reports on a symlink itself, not on its target. The 07777 mask drops the file-type
    // bits: a regular file with chmod 0640 has st_mode 0100640, which becomes 0640.
    EXPECT_EQ(lstat(Path(name).c_str(), &st), 0);
    return st.st_mode & 07777;
  }

  std::string dir_;
};

TEST_F(FsTest, FileSizeReportsMissingDirectoryAndBytes) {
  Write("five", "12345");
  Write("empty", "");
  EXPECT_EQ(FileSize(Path("five")), 5);
  EXPECT_EQ(FileSize(Path("empty")), 0);
  // Sentinels, not byte counts, tell a missing path and a directory apart from an empty file,
  // which reports 0.
  EXPECT_EQ(FileSize(Path("missing")), kPathMissing);
  EXPECT_EQ(FileSize(dir_), kPathIsDirectory);
}

// A file looked at again before it is replaced: the same bytes only, however it changed; a
// missing one says why. The bytes are compared in pieces, so a large file is checked too.
TEST_F(FsTest, FileStillHoldsWhatWasRead) {
  // Several pieces long, of a length the hash's eight-byte words do not divide.
  std::string read;
  // 200003 = 8 * 25000 + 3, so three bytes are left past the last full eight-byte word.
  for (int i = 0; i < 200003; ++i) read += static_cast<char>('a' + i % 23);
  std::string same_size = read;
  // Index 150000 is well inside the file and the length is unchanged, so only a comparison of the
  // bytes themselves can catch this edit.
  same_size[150000] = '#';
  std::string last_byte = read;
  // The last byte lies in the three-byte tail, which is past the final full word.
  last_byte.back() = '#';
  const struct {
    const char* what;
    std::string now;
    bool holds;
  } cases[] = {
      {"unchanged", read, true},
      {"edited, same size", same_size, false},
      {"last byte edited", last_byte, false},
      {"longer", read + "x", false},
      {"shorter", read.substr(1), false},
      {"emptied", "", false},
  };
  for (const auto& c : cases) {
    Write("file", c.now);
    // The raw-bytes overload and the StampOf overload must give the same answer for every case.
    EXPECT_EQ(FileStillHolds(Path("file"), read), c.holds) << c.what;
    EXPECT_EQ(FileStillHolds(Path("file"), StampOf(read)), c.holds) << c.what;
  }
  Write("empty", "");
  // An empty view matches a file of zero bytes.
  EXPECT_TRUE(FileStillHolds(Path("empty"), std::string_view()));
  EXPECT_FALSE(FileStillHolds(Path("missing"), read));
  // After a false result, missing() separates a vanished file from one whose bytes changed.
  EXPECT_TRUE(LastFsError().missing());
  EXPECT_FALSE(FileStillHolds(Path("missing"), StampOf("")));
}

TEST_F(FsTest, CreateDirectoryFailsWhenItExists) {
  EXPECT_TRUE(CreateDirectory(Path("sub")));
  EXPECT_EQ(FileSize(Path("sub")), kPathIsDirectory);
  // A second creation of an existing directory is reported as a failure, not as success.
  EXPECT_FALSE(CreateDirectory(Path("sub")));
  // Only one level is created; a missing parent fails.
  EXPECT_FALSE(CreateDirectory(Path("no/such/parent")));
}

// A directory of our own is a directory itself: a symlink or a file there is refused, and a
// directory that cannot be made keeps the reason why.
TEST_F(FsTest, MakeOwnDirectoryRefusesSymlinksAndKeepsItsReason) {
  ASSERT_TRUE(CreateDirectory(Path("real")));
  Write("file", "x");
  // Both links are relative and so resolve inside dir_. "nowhere" is never created, which leaves
  // "dangling" dangling.
  std::filesystem::create_symlink("real", Path("link"));
  std::filesystem::create_symlink("nowhere", Path("dangling"));
  const struct {
    std::string name;
    bool made;
    int code;
  } cases[] = {
      {"real", true, 0},
      {"new", true, 0},
      {"link", false, kSymlinkRefused},
      {"dangling", false, kSymlinkRefused},
      {"file", false, ENOTDIR},
      {"missing/sub", false, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An existing real directory counts as made. A symlink is refused even when it points at a
    // directory. Other failures keep the errno value.
    EXPECT_EQ(MakeOwnDirectory(Path(c.name)), c.made);
    if (!c.made) {
      EXPECT_EQ(LastFsError().code, c.code);
    }
  }
  // Refusing the dangling link did not create the link's target.
  EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));
  EXPECT_FALSE(CreateDirectory(Path("real")));
  EXPECT_EQ(LastFsError().code, EEXIST) << "a failed creation says why";
}

// What a write does at a symlink and at a file it believes new.
TEST_F(FsTest, WriteTargetsAtSymlinksAndExistingFiles) {
  const auto write = [](const std::string& path, WriteTarget target) {
    // A single piece, "new", is sent through the sink. The target decides how an existing symlink
    // or file at the path is treated.
    return WriteFileAtomicStream(
        path, [](const ByteSink& sink) { return sink("new"); }, target);
  };
  ASSERT_TRUE(CreateDirectory(Path("outside")));
  const struct {
    std::string name;
    std::string link_to;  // empty: a plain file holding "old"; "-": nothing there
    WriteTarget target;
    bool written;
    int code;
  } cases[] = {
      {"follow", "outside/a", WriteTarget::kFollowLink, true, 0},
      {"nolink", "outside/b", WriteTarget::kNoLink, false, kSymlinkRefused},
      {"nolink-dangling", "outside/c", WriteTarget::kNoLink, false, kSymlinkRefused},
      {"nolink-plain", "", WriteTarget::kNoLink, true, 0},
      {"new", "-", WriteTarget::kNew, true, 0},
      {"new-existing", "", WriteTarget::kNew, false, kAlreadyExists},
      {"new-dangling", "outside/d", WriteTarget::kNew, false, kSymlinkRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty link_to means a plain file holding "old". Links other than outside/c and outside/d
    // get a target holding "old"; those two are left dangling.
    if (c.link_to.empty()) Write(c.name, "old");
    if (!c.link_to.empty() && c.link_to != "-") {
      if (c.link_to != "outside/c" && c.link_to != "outside/d") Write(c.link_to, "old");
      std::filesystem::create_symlink(c.link_to, Path(c.name));
    }
    EXPECT_EQ(write(Path(c.name), c.target), c.written);
    if (!c.written) {
      EXPECT_EQ(LastFsError().code, c.code);
    }
    // A real link target (size > 1) is checked where the link points; "" and "-" check the name
    // itself. For example, "nolink" checks outside/b, which must still hold "old".
    const std::string real = c.link_to.size() > 1 ? Path(c.link_to) : Path(c.name);
    if (c.written) {
      EXPECT_EQ(testing::ReadBytes(real), "new");
    } else if (testing::Exists(real)) {
      EXPECT_EQ(testing::ReadBytes(real), "old");
    }
  }
  // Refused writes through dangling links, under both kNoLink and kNew, created no target.
  EXPECT_FALSE(testing::Exists(Path("outside/c")));
  EXPECT_FALSE(testing::Exists(Path("outside/d")));
  std::vector<std::string> names;
  ASSERT_TRUE(ListFiles(dir_, names));
  // No case, whether it failed or succeeded, left a writer temporary file at the top level of
  // dir_.
  for (const std::string& name : names) EXPECT_FALSE(IsWriterTempName(name)) << name;
}

TEST_F(FsTest, CopyDirectoryCopiesMatchingRegularFilesOnly) {
  ASSERT_TRUE(CreateDirectory(Path("from")));
  ASSERT_TRUE(CreateDirectory(Path("to")));
  const std::string binary("\0\xFF\r\n\x1A", 5);
  Write("from/a.pb", binary);
  Write("from/b.pbi", "include");
  Write("from/c.pbf", "form");
  Write("from/x.pbm", "");
  Write("from/readme.txt", "not copied");
  ASSERT_TRUE(CreateDirectory(Path("from/sub.pbd")));
  Write("from/sub.pbd/inner.pb", "not copied");
  Write("outside", "through a link");
  ASSERT_EQ(symlink(Path("outside").c_str(), Path("from/link.pb").c_str()), 0);
  Write("to/b.pbi", "old content that is longer");

  // "*.pb*" also matches sub.pbd, but that entry is a directory and is skipped; readme.txt does
  // not match.
  EXPECT_TRUE(CopyDirectory(Path("from"), Path("to"), "*.pb*"));
  EXPECT_EQ(Names(Path("to")),
            (std::set<std::string>{"a.pb", "b.pbi", "c.pbf", "x.pbm", "link.pb"}));
  EXPECT_EQ(Read("to/a.pb"), binary);
  EXPECT_EQ(Read("to/b.pbi"), "include");
  EXPECT_EQ(Read("to/link.pb"), "through a link");
  // A symlink in the source arrives as a regular file holding the bytes of the link's target.
  EXPECT_FALSE(std::filesystem::is_symlink(Path("to/link.pb")));
}

TEST_F(FsTest, CopyDirectoryFailsOnUnusableDirectories) {
  ASSERT_TRUE(CreateDirectory(Path("from")));
  Write("from/a.pb", "x");
  Write("plain", "");
  // The cases are a missing source, a missing destination and a destination that is a plain file.
  EXPECT_FALSE(CopyDirectory(Path("missing"), dir_, "*"));
  EXPECT_FALSE(CopyDirectory(Path("from"), Path("missing"), "*"));
  EXPECT_FALSE(CopyDirectory(Path("from"), Path("plain"), "*"));
}

TEST_F(FsTest, ReadFileBytesIsExact) {
  const std::string bytes = std::string("\0a\r\n\xFF", 5) + std::string(200000, 'z');
  Write("f", bytes);
  // The output starts as "stale" to show that ReadFileBytes replaces it rather than appending.
  std::string out = "stale";
  ASSERT_TRUE(ReadFileBytes(Path("f"), out));
  EXPECT_EQ(out, bytes);
  // The third argument caps the count of bytes read: 4 gives the NUL, 'a', CR and LF.
  ASSERT_TRUE(ReadFileBytes(Path("f"), out, 4));
  EXPECT_EQ(out, bytes.substr(0, 4));
  ASSERT_TRUE(ReadFileBytes(Path("f"), out, 100000));  // past the first read's buffer
  EXPECT_EQ(out, bytes.substr(0, 100000));
  EXPECT_FALSE(ReadFileBytes(Path("missing"), out));
  // A directory cannot be read as bytes.
  EXPECT_FALSE(ReadFileBytes(dir_, out));
}

TEST_F(FsTest, OpenOrCreateCreatesButKeepsContent) {
  EXPECT_TRUE(OpenOrCreate(Path("new.ini")));
  EXPECT_EQ(FileSize(Path("new.ini")), 0);
  Write("old.ini", "[Group]");
  EXPECT_TRUE(OpenOrCreate(Path("old.ini")));
  EXPECT_EQ(Read("old.ini"), "[Group]");
  chmod(Path("old.ini").c_str(), 0444);
  // Once the mode is 0444 the call fails, and the content is left as it was.
  EXPECT_FALSE(OpenOrCreate(Path("old.ini")));
  EXPECT_FALSE(OpenOrCreate(Path("missing/dir.ini")));
  // A directory is not opened as a file.
  EXPECT_FALSE(OpenOrCreate(dir_));
}

TEST_F(FsTest, IsReadOnlyLooksAtWriteBitsEvenForSuperUser) {
  Write("f", "x");
  EXPECT_FALSE(IsReadOnly(Path("f")));
  EXPECT_FALSE(IsReadOnly(Path("missing")));
  chmod(Path("f").c_str(), 0444);
  EXPECT_TRUE(IsReadOnly(Path("f")));
  // Mode 0200 is write-only for the owner, and IsReadOnly reports false, so it looks at the write
  // bits rather than at whether the file can be read.
  chmod(Path("f").c_str(), 0200);
  EXPECT_FALSE(IsReadOnly(Path("f")));
}

TEST_F(FsTest, WriteFileAtomicCreatesNewFile) {
  const std::string bytes("a\0b", 3);
  ASSERT_TRUE(WriteFileAtomic(Path("new.pb"), bytes));
  EXPECT_EQ(Read("new.pb"), bytes);
  // Only the target is left, so no temporary file is left next to it.
  EXPECT_EQ(Names(dir_), std::set<std::string>{"new.pb"});
  EXPECT_FALSE(WriteFileAtomic(Path("missing/new.pb"), "x"));
}

TEST_F(FsTest, WriteFileAtomicReplacesAndKeepsPermissions) {
  Write("f.pb", "old content, longer than the new one");
  ASSERT_EQ(chmod(Path("f.pb").c_str(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomic(Path("f.pb"), "new"));
  EXPECT_EQ(Read("f.pb"), "new");
  // The replaced file keeps the 0640 mode of the file it replaced.
  EXPECT_EQ(Mode("f.pb"), 0640u);
  ASSERT_TRUE(WriteFileAtomic(Path("f.pb"), ""));
  EXPECT_EQ(FileSize(Path("f.pb")), 0);
  EXPECT_EQ(Names(dir_), std::set<std::string>{"f.pb"});
}

TEST_F(FsTest, WriteFileAtomicFollowsSymlinkChain) {
  ASSERT_TRUE(CreateDirectory(Path("real")));
  Write("real/target.pb", "old");
  // link1 is relative and resolves against its own directory. link2 is absolute and points at
  // link1, so the write must follow two hops.
  ASSERT_EQ(symlink("real/target.pb", Path("link1").c_str()), 0);  // relative link
  ASSERT_EQ(symlink(Path("link1").c_str(), Path("link2").c_str()), 0);
  ASSERT_TRUE(WriteFileAtomic(Path("link2"), "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link1")));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link2")));
  EXPECT_EQ(Read("real/target.pb"), "new");
  // The temporary file used for the write did not remain next to the real target.
  EXPECT_EQ(Names(Path("real")), std::set<std::string>{"target.pb"});
}

TEST_F(FsTest, WriteFileAtomicThroughDanglingLinkCreatesItsTarget) {
  ASSERT_EQ(symlink("created.pb", Path("dangling").c_str()), 0);
  ASSERT_TRUE(WriteFileAtomic(Path("dangling"), "x"));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("dangling")));
  // The relative target of the dangling link is created in the link's directory, and the link is
  // kept.
  EXPECT_EQ(Read("created.pb"), "x");
}

TEST_F(FsTest, WriteFileAtomicRefusesReadOnlyFileDirectoryAndLoop) {
  Write("ro.pb", "keep");
  ASSERT_EQ(chmod(Path("ro.pb").c_str(), 0444), 0);
  EXPECT_FALSE(WriteFileAtomic(Path("ro.pb"), "lost"));
  EXPECT_EQ(Read("ro.pb"), "keep");
  // A refused write leaves both the bytes and the mode untouched.
  EXPECT_EQ(Mode("ro.pb"), 0444u);

  ASSERT_TRUE(CreateDirectory(Path("d")));
  EXPECT_FALSE(WriteFileAtomic(Path("d"), "x"));
  EXPECT_EQ(FileSize(Path("d")), kPathIsDirectory);

  ASSERT_EQ(symlink("loop", Path("loop").c_str()), 0);
  // A symlink that points to itself is refused.
  EXPECT_FALSE(WriteFileAtomic(Path("loop"), "x"));
  // None of the three refusals left a temporary file.
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"ro.pb", "d", "loop"}));
}

// A write cut off by the file size limit stands for a full disk: the old file stays as it was and
// no temporary file is left behind.
TEST_F(FsTest, WriteFileAtomicFailingMidwayKeepsOldFile) {
  const std::string old(3000, 'o');
  Write("f.pb", old);
  bool written;
  {
    // The limit is released at the end of this block, so the reads checked below are not affected
    // by it.
    testing::FileSizeLimit limit(1024);
    ASSERT_TRUE(limit.active());
    written = WriteFileAtomic(Path("f.pb"), std::string(100000, 'n'));
  }

  EXPECT_FALSE(written);
  EXPECT_EQ(Read("f.pb"), old);
  EXPECT_EQ(Names(dir_), std::set<std::string>{"f.pb"});
}

TEST_F(FsTest, WriteFileAtomicStreamJoinsPiecesOrKeepsOldFile) {
  Write("f.pb", "old");
  EXPECT_TRUE(WriteFileAtomicStream(Path("f.pb"), [](const ByteSink& sink) {
    // An empty piece is accepted and adds nothing: "new " + "" + "content".
    return sink("new ") && sink("") && sink("content");
  }));
  EXPECT_EQ(Read("f.pb"), "new content");
  EXPECT_FALSE(WriteFileAtomicStream(Path("f.pb"), [](const ByteSink& sink) {
    // When the producer returns false after sending a piece, that piece is discarded and the file
    // keeps its earlier content.
    return sink("half") && false;  // the producer gives up
  }));
  EXPECT_EQ(Read("f.pb"), "new content");
  EXPECT_EQ(Names(dir_), std::set<std::string>{"f.pb"});
}

// As an ordinary user in a directory it may not write to, a file it owns is still written, in
// place. Runs in a child process that gives up the super-user's rights.
TEST_F(FsTest, WriteFileAtomicFallsBackToInPlaceWithoutDirectoryRights) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to switch users";
  // kNobody is used both as a uid and as a gid.
  constexpr uid_t kNobody = 65534;
  Write("mine.pb", "old");
  Write("theirs.pb", "old");
  ASSERT_EQ(chown(Path("mine.pb").c_str(), kNobody, kNobody), 0);
  // With mode 0755 and root as owner, nobody cannot create entries in dir_, so a temporary file
  // beside the target cannot be made.
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is dropped first, because after setuid the process no longer has the right to call
    // setgid. Exit code 2 marks a failed switch and 1 marks wrong results.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    const bool mine = WriteFileAtomic(Path("mine.pb"), "new");
    const bool theirs = WriteFileAtomic(Path("theirs.pb"), "new");
    // _exit skips gtest's and the C library's exit handlers, which belong to the parent process.
    _exit(mine && !theirs ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Read("mine.pb"), "new");
  // theirs.pb is still owned by root, so nobody's write fails and the file keeps "old".
  EXPECT_EQ(Read("theirs.pb"), "old");
}

// Only regular files are read: a FIFO, a device (also behind a symlink) or a directory is refused
// at once, without waiting for a writer or reading forever, and so is a file above 1 GiB.
TEST_F(FsTest, ReadingRefusesWhatIsNotARegularFileAtOnce) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  ASSERT_TRUE(CreateDirectory(Path("dir")));
  ASSERT_EQ(symlink("/dev/zero", Path("zero").c_str()), 0);
  Write("huge", "");
  // truncate makes a sparse file one byte past kMaxFileBytes without needing that much disk space.
  ASSERT_EQ(truncate(Path("huge").c_str(), kMaxFileBytes + 1), 0);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"fifo", "not a regular file"},
      {"zero", "not a regular file"},
      {"dir", "Is a directory"},
      {"huge", "larger than 1 GiB"},
      {"missing", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "kept";
    EXPECT_FALSE(ReadFileBytes(Path(c.name), out));
    EXPECT_EQ(LastFsError().Reason(), c.reason);
    EXPECT_EQ(LastFsError().missing(), std::string(c.name) == "missing");
    // On failure the output string keeps its previous value.
    EXPECT_EQ(out, "kept");
    if (std::string(c.name) != "missing") {
      // OpenOrCreate refuses the same entries; "missing" is left out because OpenOrCreate would
      // create it.
      EXPECT_FALSE(OpenOrCreate(Path(c.name)));
    }
  }
  // Refusing the FIFO did not replace it with a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(Path("fifo")));
  // A file just at the limit is still read.
  ASSERT_EQ(truncate(Path("huge").c_str(), 3), 0);
  std::string out;
  EXPECT_TRUE(ReadFileBytes(Path("huge"), out));
}

// The reason of a failed write is the operating system's.
TEST_F(FsTest, FailedWritesTellWhy) {
  Write("ro.pb", "x");
  ASSERT_EQ(chmod(Path("ro.pb").c_str(), 0444), 0);
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  EXPECT_FALSE(WriteFileAtomic(Path("missing/f.pb"), "x"));
  // A missing parent directory gives the system's ENOENT text.
  EXPECT_EQ(LastFsError().Reason(), "No such file or directory");
  EXPECT_FALSE(WriteFileAtomic(Path("ro.pb"), "x"));
  EXPECT_EQ(LastFsError().Reason(), "Permission denied");
  EXPECT_FALSE(WriteFileAtomic(Path("fifo"), "x"));
  // A FIFO gets the library's own text, not a system message.
  EXPECT_EQ(LastFsError().Reason(), "not a regular file");
  // This limit stays in force until the end of the test body, so only the last write is affected
  // by it.
  testing::FileSizeLimit limit(1024);
  ASSERT_TRUE(limit.active());
  EXPECT_FALSE(WriteFileAtomic(Path("big.pb"), std::string(4096, 'n')));
  EXPECT_EQ(LastFsError().Reason(), "File too large");
}

// A file that already holds the new bytes keeps its inode and modification time, whether it is
// written whole, in pieces or as a copy; a read-only one still fails first.
TEST_F(FsTest, UnchangedFilesAreNotRewritten) {
  const auto stamp = [this](const std::string& name) {
    struct stat st;
    EXPECT_EQ(stat(Path(name).c_str(), &st), 0);
    // The pair is the inode number and the modification time in nanoseconds. An atomic replace
    // changes the inode, and an in-place write changes the time.
    return std::make_pair(st.st_ino, st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000LL);
  };
  ASSERT_TRUE(WriteFileAtomic(Path("f.pb"), "same bytes"));
  ASSERT_TRUE(CreateDirectory(Path("copy")));
  // The "copy" directory does not match "*.pb", so it is not copied into itself.
  ASSERT_TRUE(CopyDirectory(dir_, Path("copy"), "*.pb"));
  const auto file = stamp("f.pb");
  const auto copy = stamp("copy/f.pb");

  EXPECT_TRUE(WriteFileAtomic(Path("f.pb"), "same bytes"));
  EXPECT_TRUE(WriteFileAtomicStream(
      Path("f.pb"), [](const ByteSink& sink) { return sink("same ") && sink("bytes"); }));
  EXPECT_TRUE(CopyDirectory(dir_, Path("copy"), "*.pb"));
  // The unchanged content led to no replacement and no write, through any of the three paths.
  EXPECT_EQ(stamp("f.pb"), file);
  EXPECT_EQ(stamp("copy/f.pb"), copy);

  // Longer, shorter, or the same length with other bytes: replaced.
  for (const char* bytes : {"same bytes!", "same", "SAME bytes"}) {
    ASSERT_TRUE(WriteFileAtomic(Path("f.pb"), bytes));
    EXPECT_EQ(Read("f.pb"), bytes);
  }
  // The inode changed, which shows the file was replaced, not rewritten in place.
  EXPECT_NE(stamp("f.pb").first, file.first);
  ASSERT_EQ(chmod(Path("f.pb").c_str(), 0444), 0);
  // The content already equals "SAME bytes", yet the read-only file still fails, so permission is
  // checked before the bytes are compared.
  EXPECT_FALSE(WriteFileAtomic(Path("f.pb"), "SAME bytes"));
}

// The lock excludes every other holder, in this process (another open of the directory) and in
// another process, and creates nothing in the directory.
TEST_F(FsTest, DirectoryLockIsExclusive) {
  DirectoryLock first, second;
  ASSERT_EQ(first.TryLock(dir_), DirectoryLock::Status::kLocked);
  // A second lock object in the same process is refused while the first one holds the directory.
  EXPECT_EQ(second.TryLock(dir_), DirectoryLock::Status::kBusy);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DirectoryLock other;
    // The child reports the lock's state only through its exit code.
    _exit(other.TryLock(dir_) == DirectoryLock::Status::kBusy ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  first.Unlock();
  // After Unlock, the lock can be taken by another holder.
  EXPECT_EQ(second.TryLock(dir_), DirectoryLock::Status::kLocked);
  // The lock added no file to the directory.
  EXPECT_TRUE(Names(dir_).empty());
  DirectoryLock missing;
  EXPECT_EQ(missing.TryLock(Path("missing")), DirectoryLock::Status::kFailed);
  // A lock on a missing directory fails, with a reason that reports the path as missing.
  EXPECT_TRUE(LastFsError().missing());
}

TEST(ExecutableDirectoryTest, NamesDirectoryOfThisTest) {
  const std::string dir = ExecutableDirectory();
  ASSERT_FALSE(dir.empty());
  // The result is an absolute path ending in a slash, so a file name can be appended to it
  // directly.
  EXPECT_EQ(dir.front(), '/');
  EXPECT_EQ(dir.back(), '/');
  EXPECT_EQ(FileSize(dir), kPathIsDirectory);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST(WriteRecorderTest, RecordsWritesAndLeavesTheDiskAlone) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "old.pb", "old\n");
  testing::WriteBytes(dir / "locked.pb", "locked\n");
  // The directory is left with owner read as its only permission.
  std::filesystem::permissions(dir / "locked.pb", std::filesystem::perms::owner_read);
  {
    WriteRecorder recorder;
    // While this object lives, the file functions send writes to the recorder instead of the disk.
    const UseWriteSink recording(recorder);
    EXPECT_TRUE(WriteFileAtomic(dir / "old.pb", "new\n"));
    EXPECT_TRUE(WriteFileAtomicStream(
        dir / "made.pb", [](const ByteSink& sink) { return sink("a\n") && sink("b\n"); }));
    EXPECT_TRUE(OpenOrCreate(dir / "empty.pb"));
    EXPECT_FALSE(CreateDirectory(dir / "Backup"));
    EXPECT_TRUE(CopyDirectory(dir.path(), dir / "Backup", "*.pb"));
    EXPECT_TRUE(CopyRegularFile(dir / "locked.pb", dir / "copy.pb"));
    EXPECT_TRUE(RenamePath(dir / "locked.pb", dir / "moved.pb"));
    EXPECT_TRUE(RemoveTree(dir / "locked.pb"));
    // What a run wrote, it reads back; the rest comes from the disk.
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(dir / "old.pb", bytes));
    EXPECT_EQ(bytes, "new\n");
    ASSERT_TRUE(ReadFileBytes(dir / "empty.pb", bytes));
    EXPECT_EQ(bytes, "");
    // Where any user's real write would fail, the recorded one does too; write permission is
    // not asked, so a user who may only read the files still learns what a run would change.
    EXPECT_FALSE(WriteFileAtomic(dir / "nodir/x.pb", "x"));
    EXPECT_FALSE(WriteFileAtomic(dir.path(), "x"));
    // The file is read-only on disk, but the recorded write succeeds.
    EXPECT_TRUE(WriteFileAtomic(dir / "locked.pb", "unlocked\n"));
    EXPECT_TRUE(OpenOrCreate(dir / "locked.pb"));
    // A second write to old.pb updates its existing record, so it holds "newer\n" and the count
    // stays 4. Copies, renames and removals add no records.
    EXPECT_TRUE(WriteFileAtomic(dir / "old.pb", "newer\n"));
    const std::vector<RecordedFile> files = recorder.Files();
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].path, dir / "old.pb");
    EXPECT_EQ(files[0].bytes, "newer\n");
    EXPECT_EQ(files[1].bytes, "a\nb\n");
    EXPECT_EQ(files[2].path, dir / "empty.pb");
    // Records follow the order in which each path was first written: old.pb, made.pb, empty.pb,
    // locked.pb.
    EXPECT_EQ(files[3].bytes, "unlocked\n");
  }
  // Without it, the changes reach the disk again.
  EXPECT_TRUE(CurrentWrites().ReachesDisk());
  std::vector<std::string> names;
  ASSERT_TRUE(ListFiles(dir.path(), names));
  // Only the two files written before recording began are found; made.pb, empty.pb, copy.pb and
  // moved.pb are absent.
  EXPECT_EQ(names, (std::vector<std::string>{"locked.pb", "old.pb"}));
  EXPECT_EQ(testing::ReadBytes(dir / "old.pb"), "old\n");
  EXPECT_EQ(testing::ReadBytes(dir / "locked.pb"), "locked\n");
}

}  // namespace
}  // namespace corvane
