#include "analysis/pb_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::pb {
namespace {

std::string Utf8(TextView line, Span span) {
  return ToUtf8(line.substr(span.begin, span.end - span.begin));
}

// What the reader sees in a line, each piece written out as text.
struct Pieces {
  std::string statements;  // trimmed, " | " between them; the comment left out
  std::string names;       // constants as "#Name", calls as "Name()", in order
  std::string blocks;      // block keywords that begin statements: "+" opens, "-" closes,
                           // "~" stands inside (a middle or ProcedureReturn)
  std::string head;        // the procedure head of the first statement: "Keyword.type Name(params)"
  std::string arguments;   // the arguments of the line's first call, " | " between them;
                           // "unclosed" when its ")" is missing

  friend bool operator==(const Pieces&, const Pieces&) = default;
};

void PrintTo(const Pieces& p, std::ostream* out) {
  *out << "{\"" << p.statements << "\", \"" << p.names << "\", \"" << p.blocks << "\", \"" << p.head
       << "\", \"" << p.arguments << "\"}";
}

void Append(std::string& to, const std::string& piece, const char* separator = " ") {
  to += (to.empty() ? "" : separator) + piece;
}

Pieces Read(TextView line) {
  Pieces p;
  for (Span span : Statements(line)) {
    span = TrimSpan(line, span);
    if (span.begin == span.end) continue;
    Append(p.statements, Utf8(line, span), " | ");
    ForEachUse(
        line, span.begin, span.end,
        [&](size_t b, size_t e) {
          Append(p.names, "#" + Utf8(line, {b, e}));
        },
        [&](size_t b, size_t e) {
          Append(p.names, Utf8(line, {b, e}) + "()");
        });
    const BlockKeyword* keyword =
        FindBlockKeyword(line.substr(span.begin, WordEnd(line, span.begin, span.end) - span.begin));
    if (keyword != nullptr) {
      const char* role = keyword->role == Role::kOpen    ? "+"
                         : keyword->role == Role::kClose ? "-"
                                                         : "~";
      Append(p.blocks, ToUtf8(keyword->name) + role);
    }
  }
  ProcedureHead head;
  if (ReadProcedureHead(line, head)) {
    p.head = Utf8(line, head.keyword);
    if (head.type.end > head.type.begin) p.head += "." + Utf8(line, head.type);
    p.head += " " + Utf8(line, head.name);
    if (head.has_parameters) p.head += "(" + Utf8(line, head.parameters) + ")";
  }
  for (size_t i = 0; i < CodeEnd(line); i = StartsString(line, i) ? SkipString(line, i) : i + 1) {
    if (line[i] != U'(') continue;
    const CallArguments call = ReadCallArguments(line, i);
    if (call.close == TextView::npos) {
      p.arguments = "unclosed";
      break;
    }
    size_t begin = i + 1;
    for (size_t comma : call.commas) {
      Append(p.arguments, Utf8(line, TrimSpan(line, {begin, comma})), " | ");
      begin = comma + 1;
    }
    Append(p.arguments, Utf8(line, TrimSpan(line, {begin, call.close})), " | ");
    break;
  }
  return p;
}

struct Case {
  const char* line;
  Pieces pieces;
};

TEST(PbReaderTest, LineInPiecesOut) {
  const Case cases[] = {
      // Statements split at ":" outside strings; "::" belongs to a module name.
      {"If x : y = 1 : EndIf", {"If x | y = 1 | EndIf", "", "If+ EndIf-", "", ""}},
      {"a$ = \"x : y\" : M::P(1)", {"a$ = \"x : y\" | M::P(1)", "", "", "", "1"}},
      {"Start: Repeat : ForEver", {"Start | Repeat | ForEver", "", "Repeat+ ForEver-", "", ""}},
      // The three kinds of literal: "..." ends at its quote, ~"..." knows \", '...' is a character.
      {"x = ~\"a\\\"b ; c\" + F(1) ; G(2)", {"x = ~\"a\\\"b ; c\" + F(1)", "F()", "", "", "1"}},
      {"x = \"a\\\" + F(1) ; c\"", {"x = \"a\\\" + F(1)", "F()", "", "", "1"}},
      {"c = ';' : d = '\"' : H(#A)", {"c = ';' | d = '\"' | H(#A)", "H() #A", "", "", "#A"}},
      {"s$ = \"unclosed ; F(1)", {"s$ = \"unclosed ; F(1)", "", "", "", ""}},
      {"; If x : F()", {"", "", "", "", ""}},
      // Constants and calls: members, modules, pointers, typed names and string functions are no
      // calls; "M::#A" and "z#A" are no constants; "#Name$" is one.
      {"x = #A + #b$ + M::#C + z#D + 1#E",
       {"x = #A + #b$ + M::#C + z#D + 1#E", "#A #b$", "", "", ""}},
      {"*p\\Call(1) : M::Hidden() : y.Typed(2) : *q = @F() : Str$(1) : Len (a)",
       {"*p\\Call(1) | M::Hidden() | y.Typed(2) | *q = @F() | Str$(1) | Len (a)", "F() Len()", "",
        "", "1"}},
      // Procedure heads of every form, typed or not; ProcedureReturn is none.
      {"Procedure Open_Main()",
       {"Procedure Open_Main()", "Open_Main()", "Procedure+", "Procedure Open_Main()", ""}},
      {"  procedure.s Name(a.i = F(1), b$ = \")\") : x = 1",
       {"procedure.s Name(a.i = F(1), b$ = \")\") | x = 1", "Name() F()", "Procedure+",
        "procedure.s Name(a.i = F(1), b$ = \")\")", "a.i = F(1) | b$ = \")\""}},
      {"ProcedureCDLL.MyStruct Make(x)",
       {"ProcedureCDLL.MyStruct Make(x)", "Make()", "ProcedureCDLL+",
        "ProcedureCDLL.MyStruct Make(x)", "x"}},
      {"ProcedureC.q Big()",
       {"ProcedureC.q Big()", "Big()", "ProcedureC+", "ProcedureC.q Big()", ""}},
      {"ProcedureDLL Export(a, b)",
       {"ProcedureDLL Export(a, b)", "Export()", "ProcedureDLL+", "ProcedureDLL Export(a, b)",
        "a | b"}},
      {"DeclareC.l Later(x)", {"DeclareC.l Later(x)", "Later()", "", "DeclareC.l Later(x)", "x"}},
      {"Prototype.i Fn(a)", {"Prototype.i Fn(a)", "Fn()", "", "Prototype.i Fn(a)", "a"}},
      {"Macro Twice(v) : v : v : EndMacro",
       {"Macro Twice(v) | v | v | EndMacro", "Twice()", "Macro+ EndMacro-", "Macro Twice(v)", "v"}},
      {"ProcedureReturn Max(a, b)",
       {"ProcedureReturn Max(a, b)", "Max()", "ProcedureReturn~", "", "a | b"}},
      {"Procedure.i Broken(a",
       {"Procedure.i Broken(a", "Broken()", "Procedure+", "Procedure.i Broken", "unclosed"}},
      // Block keywords in any case, middles inside their blocks.
      {"select x : case 1 : default : endselect",
       {"select x | case 1 | default | endselect", "", "Select+ Case~ Default~ EndSelect-", "",
        ""}},
      {"CompilerIf #A : CompilerElse : CompilerEndIf",
       {"CompilerIf #A | CompilerElse | CompilerEndIf", "#A",
        "CompilerIf+ CompilerElse~ CompilerEndIf-", "", ""}},
      // Call arguments: nested parentheses and strings do not separate; a comment ends the line.
      {"SetGadgetText(#T, \"a, b\" + Str(F(1, 2)), ~\"\\\",\") ; , x",
       {"SetGadgetText(#T, \"a, b\" + Str(F(1, 2)), ~\"\\\",\")", "SetGadgetText() #T Str() F()",
        "", "", "#T | \"a, b\" + Str(F(1, 2)) | ~\"\\\",\""}},
      {"OpenWindow(#W, 0 ; )", {"OpenWindow(#W, 0", "OpenWindow() #W", "", "", "unclosed"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(FromUtf8(c.line)), c.pieces) << c.line;
  }
}

// What the block walk makes of a program: each statement's first word, with where it stands
// ("m" members, "i" imports, "e" enumeration, "x" macro body, nothing for code) and "P" when a
// procedure is open after it; then each problem as "line:kind:keyword".
std::string Walk(const std::vector<const char*>& lines) {
  static const char* const kContexts[] = {"", "m", "i", "e", "x"};
  static const char* const kProblems[] = {"without", "outside", "outside-procedure",
                                          "inside-procedure", "branches-differ"};
  BlockWalk walk;
  std::string trace;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Text line = FromUtf8(lines[i]);
    walk.ReadLine(line, i + 1, [&](const Statement& statement) {
      std::string piece = ToUtf8(statement.word);
      piece += kContexts[static_cast<size_t>(statement.context)];
      if (walk.InProcedure()) piece += "P";
      Append(trace, piece);
    });
  }
  walk.Finish();
  for (const BlockProblem& problem : walk.problems()) {
    Append(trace,
           std::to_string(problem.line) + ":" + kProblems[static_cast<size_t>(problem.kind)] + ":" +
               ToUtf8(problem.keyword),
           " / ");
  }
  return trace;
}

TEST(PbReaderTest, BlockWalk) {
  const struct {
    std::vector<const char*> lines;
    const char* trace;
  } cases[] = {
      // A procedure is open from its head through its EndProcedure; its blocks balance inside.
      {{"Procedure A(x)", "  If x : ProcedureReturn 1 : EndIf", "EndProcedure", "B()"},
       "ProcedureP IfP ProcedureReturnP EndIfP EndProcedure B"},
      // Bodies whose statements mean something else; a macro body is text until its EndMacro.
      {{"Structure S : a.i : EndStructure", "ImportC \"lib\" : F(x) : EndImport",
        "Enumeration : #A : EndEnumeration", "Macro M() : If : Procedure P() : EndMacro"},
       "Structure am EndStructurem ImportC Fi EndImporti Enumeration e EndEnumeratione "
       "Macro Ifx Procedurex EndMacrox"},
      // An end closes the innermost block of its kind; what it skips, and what stays open at the
      // end, lacks its end.
      {{"Procedure A()", "  If x : Repeat", "EndProcedure", "EndIf : Else", "While 1"},
       "ProcedureP IfP RepeatP EndProcedure EndIf Else While / 2:without:If / "
       "2:without:Repeat / 4:without:EndIf / 4:outside:Else / 5:without:While"},
      {{"ProcedureReturn", "Procedure A()", "Procedure B()", "EndProcedure", "EndProcedure"},
       "ProcedureReturn ProcedureP ProcedureP EndProcedureP EndProcedure / "
       "1:outside-procedure:ProcedureReturn / 3:inside-procedure:Procedure"},
      // Each compiler branch starts from the blocks open before it, and all must leave the same.
      {{"Repeat", "CompilerIf #A : ForEver : CompilerElse : Until x : CompilerEndIf"},
       "Repeat CompilerIf ForEver CompilerElse Until CompilerEndIf"},
      {{"CompilerIf #A : If x : CompilerEndIf", "EndIf"},
       "CompilerIf If CompilerEndIf EndIf / 1:branches-differ:CompilerIf"},
      {{"CompilerSelect #OS : CompilerCase 1 : Procedure A() : CompilerDefault",
        "Procedure A() : CompilerEndSelect", "EndProcedure"},
       "CompilerSelect CompilerCase ProcedureP CompilerDefault ProcedureP CompilerEndSelectP "
       "EndProcedure"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Walk(c.lines), c.trace) << c.lines.front();
  }
}

TEST(PbReaderTest, ProcedureBoundsHeadsAndDirectives) {
  const struct {
    const char* line;
    bool starts, ends;
  } bounds[] = {
      {"Procedure.i A() : EndProcedure", true, true},
      {"x = 1 : ProcedureC B()", true, false},
      {"  EndProcedure ; Procedure C()", false, true},
      {"Debug \"Procedure D() : EndProcedure\" : ProcedureReturn", false, false},
      {"Declare E() : Macro F()", false, false},
  };
  for (const auto& c : bounds) {
    const ProcedureBounds read = ProcedureBoundsOf(FromUtf8(c.line));
    EXPECT_EQ(read.starts, c.starts) << c.line;
    EXPECT_EQ(read.ends, c.ends) << c.line;
  }
  for (const char* plain : {"Procedure.i A()", "Declare A()", "Prototype A()", "Macro A()"}) {
    ProcedureHead head;
    EXPECT_TRUE(ReadProcedureHead(FromUtf8(plain), head) && head.plain) << plain;
  }
  for (const char* decorated : {"ProcedureC A()", "ProcedureDLL A()", "DeclareCDLL A()"}) {
    ProcedureHead head;
    EXPECT_TRUE(ReadProcedureHead(FromUtf8(decorated), head) && !head.plain) << decorated;
  }
  EXPECT_EQ(DirectiveOf(U"xincludefile"), Directive::kXIncludeFile);
  EXPECT_EQ(DirectiveOf(U"IncludePath"), Directive::kIncludePath);
  EXPECT_EQ(DirectiveOf(U"IncludeBinary"), Directive::kNone);
}

TEST(PbReaderTest, LanguageConstants) {
  for (const char* own : {"PB_Any", "pb_window_SystemMenu", "True", "false", "NULL", "CRLF$",
                          "DoubleQuote$", "e", "Pi"}) {
    EXPECT_TRUE(IsLanguageConstant(FromUtf8(own))) << own;
  }
  for (const char* other : {"Window_0", "PBX", "TrueColor", "CRLF", "E2", ""}) {
    EXPECT_FALSE(IsLanguageConstant(FromUtf8(other))) << other;
  }
}

}  // namespace
}  // namespace corvane::pb
