/*
 * Tests the compile check, which reads a program from its main file through a reader callback,
 * follows its include files and reports blocks that do not balance, names used before they are
 * declared or defined, duplicate names and include problems. Most tests build an in-memory map of
 * files, run the check from "/p/Main.pb" and compare the formatted problems with an expected list,
 * in order. Other tests call the name-listing helpers on single line lists, run a deep include
 * chain on a small thread stack, and check bundled form files on disk.
 */
#include "check/compile_check.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <filesystem>
#include <functional>
#include <map>

#include "run/corpus_util.h"
#include "test_util.h"

namespace corvane {
namespace {

using Files = std::map<std::string, std::string>;
using testing::Lines;

// Checks the program of `files` (path -> text, lines split at "\n") from "/p/Main.pb", and gives
// each problem as "file:line: text".
Lines Check(const Files& files, const CompileCheckOptions& options = {}) {
  // The reader serves only paths present in the map, so a missing include or main file makes the
  // check see an unreadable file. Splitting always yields one more line than there are newlines:
  // "a\nb" gives "a" and "b", "" gives one empty line, and a trailing "\n" gives an empty last
  // line.
  const SourceReader read = [&files](const std::string& path, LineList& lines) {
    const auto found = files.find(path);
    // A false return, with `lines` left as it was, is how the check learns a file cannot be read.
    if (found == files.end()) return false;
    // The reader may be called with a list still holding an earlier file's lines.
    lines.clear();
    std::string text = found->second;
    for (size_t start = 0; start <= text.size();) {
      const size_t end = std::min(text.find('\n', start), text.size());
      lines.emplace_back(FromUtf8(text.substr(start, end - start)));
      start = end + 1;
    }
    return true;
  };
  Lines out;
  // Problems are formatted in the order the check returns them, so every expectation below also
  // fixes that order.
  for (const CompileProblem& problem : CheckCompile("/p/Main.pb", read, options)) {
    out.push_back(FormatCompileProblem(problem));
  }
  return out;
}

// A one-file program, for cases that need no includes.
Lines CheckMain(const std::string& main, const CompileCheckOptions& options = {}) {
  return Check({{"/p/Main.pb", main}}, options);
}

// `name` labels a failing case; `problems` is the exact, ordered list of formatted problems
// expected.
struct Case {
  const char* name;
  const char* main;
  Lines problems;
};

// EXPECT_EQ rather than ASSERT_EQ lets every case run and report even after one fails.
void RunCases(const std::vector<Case>& cases, const CompileCheckOptions& options = {}) {
  for (const Case& c : cases) {
    EXPECT_EQ(CheckMain(c.main, options), c.problems) << c.name << ":\n" << c.main;
  }
}

// Each case must give no problem at all, covering keywords in any letter case, ':' separated
// statements, keywords inside strings and comments, macros and compiler branches.
TEST(CompileCheckTest, BlocksThatBalance) {
  RunCases({
      {"every kind of block, mixed case",
       "Procedure.s A(x)\n  If x : ProcedureReturn \"a\" : EndIf\n  Select x\n    Case 1\n"
       "    Default\n  EndSelect\n  For i = 1 To 2 : Next\n  ForEach l() : Next\n"
       "  While 0 : Wend\n  Repeat : Until 1\n  Repeat : ForEver\n  With *p : EndWith\n"
       "  if x : elseif 1 : else : endif\nEndProcedure\nProcedureC B() : EndProcedure\n"
       "ProcedureDLL C() : EndProcedure\nProcedureCDLL.i D() : EndProcedure\n"
       "Enumeration : #E : EndEnumeration\nEnumerationBinary : #F : EndEnumeration\n"
       "DataSection : L: : Data.i 1 : EndDataSection\n"
       "Structure S : a.i : StructureUnion : b.i : EndStructureUnion : EndStructure\n"
       "Interface I : M() : EndInterface\nImportC \"\" : ext(a) : EndImport\n"
       "DeclareModule M : Declare P() : EndDeclareModule\n"
       "Module M : Procedure P() : EndProcedure : EndModule\nM::P()\n"
       "CompilerIf #PB_Compiler_OS = #PB_OS_MacOS\nCompilerElseIf 1\nCompilerElse\nCompilerEndIf\n"
       "CompilerSelect #PB_Compiler_OS : CompilerCase 1 : CompilerDefault : CompilerEndSelect",
       {}},
      {"keywords inside strings and comments",
       "a$ = \"If x : Repeat\" ; EndIf\nb$ = ~\"\\\" If\" : c = ';'\n; Procedure X()",
       {}},
      {"a macro body is not balanced on its own",
       "Macro OpenIf(x) : If x : EndMacro\nMacro CloseIf : EndIf : EndMacro\nOpenIf(1) : CloseIf",
       {}},
      {"a label before a statement", "Start: If 1 : EndIf", {}},
      {"compiler branches each close what was open before them",
       "Repeat\n  CompilerIf #A\n  ForEver\n  CompilerElse\n  Until 1\n  CompilerEndIf\n"
       "Select x\n  Case 1\n  CompilerIf #A : Case 2 : CompilerEndIf\nEndSelect\n"
       "CompilerSelect #B\n  CompilerCase 1 : If 1\n  CompilerDefault : If 2\nCompilerEndSelect\n"
       "EndIf",
       {}},
  });
}

TEST(CompileCheckTest, BlocksThatDoNotBalance) {
  RunCases({
      {"unclosed at the end of the file",
       "Procedure A()\n  If 1\nEndProcedure",
       {"/p/Main.pb:2: If without EndIf"}},
      {"an end without its start", "x = 1\nWend", {"/p/Main.pb:2: Wend without While"}},
      {"the wrong end closes the outer block",
       "For i = 1 To 2\n  Repeat\nNext",
       {"/p/Main.pb:2: Repeat without Until"}},
      {"an ElseIf turned into an If",
       "If WindowID(#A)\n  x = 1\nIf WindowID(#B)\n  x = 2\nEndIf",
       {"/p/Main.pb:1: If without EndIf"}},
      {"a one-line If whose end was cut off",
       "If WindowID(#A)\nx = 1",
       {"/p/Main.pb:1: If without EndIf"}},
      {"middles outside their block",
       "Else\nCase 1\nCompilerElse\nProcedureReturn 1\nSelect x : ElseIf 1 : EndSelect",
       {"/p/Main.pb:1: Else outside If", "/p/Main.pb:2: Case outside Select",
        "/p/Main.pb:3: CompilerElse outside CompilerIf",
        "/p/Main.pb:4: ProcedureReturn outside a procedure", "/p/Main.pb:5: ElseIf outside If"}},
      {"a procedure inside a procedure",
       "Procedure A()\nProcedure B()\nEndProcedure\nEndProcedure",
       {"/p/Main.pb:2: Procedure inside a procedure"}},
      {"a macro left open", "Macro M\n  If 1", {"/p/Main.pb:1: Macro without EndMacro"}},
      {"compiler branches that disagree",
       "CompilerIf #A\n  If 1\nCompilerEndIf\nCompilerIf #A\nCompilerElse\n  While "
       "1\nCompilerEndIf\n"
       "CompilerIf #A",
       {"/p/Main.pb:3: CompilerIf branches leave different blocks open",
        "/p/Main.pb:7: CompilerIf branches leave different blocks open",
        "/p/Main.pb:2: If without EndIf", "/p/Main.pb:8: CompilerIf without CompilerEndIf"}},
  });
}

// `options.procedures` names procedures that must be defined or declared somewhere; the case
// calling only Open_Window_0() reports it as never defined, and the call OPEN_WINDOW_0() shows
// names match whatever their letter case.
TEST(CompileCheckTest, ProceduresBeforeTheirCalls) {
  CompileCheckOptions options;
  options.procedures = {T("Open_Window_0")};
  RunCases(
      {
          {"defined, declared, recursive, any case",
           "Declare B()\nProcedure A(n) : If n : A(n - 1) : EndIf : B() : EndProcedure\n"
           "Procedure B() : a(1) : EndProcedure\nMacro Twice(x) : x : x : EndMacro\nTwice(A(1))\n"
           "Procedure Open_Window_0() : EndProcedure\nOPEN_WINDOW_0()",
           {}},
          {"the language's own functions and members are not procedures",
           "MessageRequester(\"A()\", Str(1))\n*p\\Invoke()\nM::Later()\nx.Later = 1\n"
           "Procedure Later() : EndProcedure",
           {}},
          {"called before the definition, also by address and inside a body",
           "Procedure A() : B() : EndProcedure\n*f = @B()\nProcedure B() : EndProcedure",
           {"/p/Main.pb:1: B() is called before it is defined or declared"}},
          {"a required procedure nobody defines",
           "Open_Window_0()",
           {"/p/Main.pb:1: Open_Window_0() is called but never defined or declared"}},
          {"a macro used before it is defined",
           "Twice(1)\nMacro Twice(x) : x : x : EndMacro",
           {"/p/Main.pb:1: Twice() is called before it is defined or declared"}},
          {"defined twice",
           "Procedure A() : EndProcedure\nProcedure.i a() : EndProcedure",
           {"/p/Main.pb:2: a() is defined twice"}},
          {"problems of names in compile order, each name once",
           "Procedure A() : B() : EndProcedure\nProcedure a() : B() : EndProcedure\n"
           "Procedure B() : EndProcedure",
           {"/p/Main.pb:1: B() is called before it is defined or declared",
            "/p/Main.pb:2: a() is defined twice"}},
          {"one definition per compiler branch is one definition",
           "CompilerIf #A\nProcedure A() : EndProcedure\nCompilerElse\n"
           "Procedure A() : EndProcedure\nCompilerEndIf\nA()",
           {}},
          {"each module has names of its own",
           "Module M\nProcedure Init() : EndProcedure\nEndModule\n"
           "Module N\nProcedure Init() : EndProcedure\nEndModule",
           {}},
      },
      options);
  // The same with the branches in include files.
  EXPECT_EQ(
      Check({{"/p/Main.pb",
              "CompilerIf #A\nIncludeFile \"Win.pbi\"\nCompilerElse\nIncludeFile \"Lin.pbi\"\n"
              "CompilerEndIf\nW()"},
             {"/p/Win.pbi", "Procedure W() : EndProcedure"},
             {"/p/Lin.pbi", "Procedure W() : EndProcedure"}}),
      Lines{});
}

// `options.constants` names required constants; #Unknown is never declared yet not reported
// because it is not required, while #WINDOW_0 is reported because it matches the required Window_0
// in another letter case.
TEST(CompileCheckTest, ConstantsBeforeTheirUse) {
  CompileCheckOptions options;
  options.constants = {T("Window_0"), T("Button_0")};
  RunCases(
      {
          {"declared by enumeration and assignment",
           "Enumeration\n  #Window_0\n  #Other = 5 : #Third\nEndEnumeration\n#Button_0 = #Other + "
           "1\n"
           "#Text$ = \"#Missing\"\nx = #Window_0 + #Button_0 + #PB_Any + #Unknown : y$ = #Text$",
           {}},
          {"named before the declaration, each name once",
           "x = #Later + #Later\n#Later = 1\nOpenWindow(#Window_0, 0, 0, 1, 1, \"\")\n"
           "Enumeration : #Window_0 : EndEnumeration\n#Button_0 = 1",
           {"/p/Main.pb:1: #Later is named before it is declared",
            "/p/Main.pb:3: #Window_0 is named before it is declared"}},
          {"a required constant nobody declares",
           "ButtonGadget(#Button_0, 0, 0, 1, 1, \"\")\n"
           "Enumeration : #Window_0 : EndEnumeration",
           {"/p/Main.pb:1: #Button_0 is named but never declared"}},
          {"a required constant named in another letter case",
           "x = #WINDOW_0 + #Unknown",
           {"/p/Main.pb:1: #WINDOW_0 is named but never declared"}},
      },
      options);
}

// A constant listed twice in one enumeration is declared twice; branches of a compiler block
// inside it, another enumeration, or an enumeration in each branch of a compiler block are not.
TEST(CompileCheckTest, ConstantListedTwiceInAnEnumeration) {
  // The duplicate check compares names whatever their letter case (#Img and #IMG), counts an entry
  // with a value, and leaves #PB_Any alone.
  RunCases({
      {"listed twice, in another case and with a value",
       "Enumeration\n  #Img\n  #Logo\n  #IMG\n  #Logo = 7\nEndEnumeration\nx = #Img + #Logo",
       {"/p/Main.pb:4: #IMG is listed twice in an enumeration",
        "/p/Main.pb:5: #Logo is listed twice in an enumeration"}},
      {"one entry per branch of a compiler block",
       "Enumeration\nCompilerIf #PB_Compiler_OS = #PB_OS_Linux\n  #Icon\nCompilerElse\n  #Icon\n"
       "CompilerEndIf\nEndEnumeration",
       {}},
      {"an enumeration in each branch",
       "CompilerIf #PB_Compiler_OS = #PB_OS_Linux\nEnumeration\n  #Icon\nEndEnumeration\n"
       "CompilerElse\nEnumeration\n  #Icon\nEndEnumeration\nCompilerEndIf",
       {}},
      {"the language's own constant, as the form designer lists it",
       "Enumeration FormGadget\n  #PB_Any\n  #Button\n  #PB_Any\nEndEnumeration",
       {}},
      {"each enumeration has entries of its own",
       "Enumeration Window\n  #Win\nEndEnumeration\nEnumeration Other\n  #Win_Button\n"
       "  #Font\nEndEnumeration",
       {}},
  });
}

// IncludePath "sub" makes later relative includes resolve under /p/sub, hence the missing file's
// path; XIncludeFile reads a file only once, so /lib/x.pbi is read once though named twice; the
// include built from #Path + "y.pb" gives no problem.
TEST(CompileCheckTest, IncludeFilesInCompileOrder) {
  const Files files = {
      {"/p/Main.pb",
       "IncludeFile \"Common.pb\"\nXIncludeFile \"Common.pb\"\nXIncludeFile \"/lib/x.pbi\"\n"
       "IncludePath \"sub\"\nIncludeFile \"Handlers.pb\"\nIncludeFile \"Missing.pb\"\n"
       "IncludeFile #Path + \"y.pb\""},
      {"/p/Common.pb", "XIncludeFile \"/lib/x.pbi\"\nEnumeration : #W : EndEnumeration"},
      {"/lib/x.pbi", "Procedure Lib() : Handler() : EndProcedure\nIf 1"},
      {"/p/sub/Handlers.pb",
       "Procedure Handler() : Lib() : x = #W : EndProcedure\n"
       "IncludeFile \"Handlers.pb\""},
  };
  // Block and include problems come in the order the walk meets them, and the name problem last,
  // though its line comes first in compile order.
  EXPECT_EQ(Check(files),
            (Lines{"/lib/x.pbi:2: If without EndIf",
                   "/p/sub/Handlers.pb:2: /p/sub/Handlers.pb includes itself",
                   "/p/Main.pb:6: /p/sub/Missing.pb cannot be read",
                   "/lib/x.pbi:1: Handler() is called before it is defined or declared"}));
}

// Each file of a long chain includes the next: the walk keeps its place in every file of the chain
// and reads on after the deepest one, however long the chain (a deep one overflowed the stack).
TEST(CompileCheckTest, DeepIncludeChain) {
  // Deep enough that a call per file would overflow the 1 MiB stack set below.
  constexpr int kDepth = 9000;
  Files files = {{"/p/Main.pb", "Early()\nIncludeFile \"f1.pbi\" : Until\nDeep() : Early()"}};
  for (int i = 1; i < kDepth; ++i) {
    // Each If of a file is closed by its EndIf only after the whole deeper chain has been read.
    files["/p/f" + std::to_string(i) + ".pbi"] =
        "If 1\nIncludeFile \"f" + std::to_string(i + 1) + ".pbi\"\nEndIf";
  }
  files["/p/f" + std::to_string(kDepth) + ".pbi"] =
      "Procedure Deep() : EndProcedure\nProcedure Early() : EndProcedure\n"
      "IncludeFile \"Main.pb\"\nRepeat";
  // The last file's path, used in the expected problems.
  const std::string last = "/p/f" + std::to_string(kDepth) + ".pbi";
  // On a stack of 1 MiB, far less than each file of the chain would need with a call per file.
  Lines problems;
  // A thread with a set stack size; gtest's own thread cannot be given one.
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1 << 20), 0);
  // Captured by reference: `problems` and `files` stay alive because the thread is joined before
  // they are read.
  std::function<void()> body = [&] { problems = Check(files); };
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer pthread_create needs; it
  // calls the std::function passed as its argument.
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* run) -> void* {
                  (*static_cast<std::function<void()>*>(run))();
                  return nullptr;
                },
                &body),
            0);
  // Joining before the EXPECT makes `problems` complete and the thread's writes visible.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(problems,
            (Lines{last + ":3: /p/Main.pb includes itself", last + ":4: Repeat without Until",
                   "/p/Main.pb:2: Until without Repeat",
                   "/p/Main.pb:1: Early() is called before it is defined or declared"}));
}

TEST(CompileCheckTest, UnreadableMainFile) {
  EXPECT_EQ(Check({}), (Lines{"/p/Main.pb:0: cannot be read"}));
}

// Constants inside strings and after ';', a module-qualified #E and the '#' in "z#F" are not
// named; "#a" does not appear again after "#A", so each name is listed once with its first
// spelling.
TEST(CompileCheckTest, NamedConstantsSkipStringsAndComments) {
  const LineList lines =
      testing::FromLines({"x = #A + #b$ : y$ = \"#C\" ; #D", "If #a And M::#E : EndIf", "z#F = 1"});
  EXPECT_EQ(testing::Utf8(ConstantsNamedIn(lines)), (Lines{"A", "b$"}));
}

// What a common file declares outside its procedures is what the form code loses; these two
// tell the run which names to require.
TEST(CompileCheckTest, NamesDeclaredAndProceduresCalled) {
  // #button_0 is not listed again after #Button_0; Declare, Procedure and Macro all give procedure
  // names, while the structure member, method calls through "\\", module calls, "y.Typed" and a
  // commented call are not taken as calls.
  const LineList lines = testing::FromLines(
      {"Enumeration FormGadget", "  #Button_0", "  #Text_0 : #Text_1", "EndEnumeration",
       "#Title$ = \"x\" : #Max = 3", "#button_0 = 9", "Declare NewGame(x)",
       "Procedure.s OpenMain(a = Len(\"b\"))", "  CreateGadget(#Button_0) : *p\\Call(1)",
       "  M::Hidden() : x = y.Typed(2) ; Commented()", "EndProcedure", "Macro Twice(v) : EndMacro",
       "Structure S", "  Member.i(2)", "EndStructure", "NewGame(1) : OpenMain() : Str$(#Max)"});
  // Constants and procedures come in the order the lines declare them.
  const DeclaredNames names = NamesDeclaredIn(lines);
  EXPECT_EQ(testing::Utf8(names.constants),
            (Lines{"Button_0", "Text_0", "Text_1", "Title$", "Max"}));
  EXPECT_EQ(testing::Utf8(names.procedures), (Lines{"NewGame", "OpenMain", "Twice"}));
  // Len comes from a parameter default; Twice is a macro, and Str$ is not listed.
  EXPECT_EQ(testing::Utf8(ProceduresCalledIn(lines)),
            (Lines{"Len", "CreateGadget", "NewGame", "OpenMain"}));
}

// The real form files (bundled, and the shared corpus's when it is there) are real programs: each
// must hold together on its own, but for the broken ones known here.
TEST(CompileCheckTest, CorpusFormsHoldTogether) {
  namespace fs = std::filesystem;
  // The list may lack the shared corpus; FAIL_WITHOUT_CORPUS decides what happens when the files
  // are not there.
  const std::vector<fs::path> files = testing::CorpusFiles();
  FAIL_WITHOUT_CORPUS(files);
  // File name to the exact problems it is known to have; any other file must have none.
  const std::map<std::string, Lines> broken = {
      {"Rodrymza__Purebasic__visual_porMesa.pbf", {":25: EndProcedure without Procedure"}},
  };
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    Lines texts;
    for (const CompileProblem& problem : CheckCompileOnDisk(file.string(), {})) {
      // Their include files are not in the corpus.
      if (AreaOf(problem.kind) == CompileArea::kInclude) continue;
      // Path left out, so the expectations do not depend on where the corpus lies.
      texts.push_back(":" + std::to_string(problem.line) + ": " + CompileProblemText(problem));
    }
    const auto known = broken.find(name);
    // Streaming `name` identifies the failing file.
    EXPECT_EQ(texts, known == broken.end() ? Lines{} : known->second) << name;
  }
}

}  // namespace
}  // namespace corvane
