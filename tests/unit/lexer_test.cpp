// The lexer on texts held whole in the buffer (as eval text is) and on script files read
// line by line: tokens and expectation states, numbers, quotes, here-documents, <...>,
// patterns, substitutions, translation tables, format bodies, the wrapping of -n/-p, the
// #!, __END__ and line-directive rules, interpolation templates, and arbitrary bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "builtins/hashiter.h"
#include "builtins/match.h"
#include "builtins/subst.h"
#include "driver/driver.h"
#include "exec/operations.h"
#include "exec/exec.h"
#include "front/construct.h"
#include "front/lexer.h"
#include "host/host.h"
#include "platform/platform.h"
#include "regex/regex.h"
#include "fixture.h"

namespace {

// A token's value as the tests compare it: numbers with fifteen digits, without making
// their text.
std::string literal_text(Scalar *s) {
    if (!s) return "<none>";
    // The number is shown only while no flag is set. A value that has any flag goes on to the last
    // line and is compared by its text, even if its number is valid too.
    if (!s->flags && s->number_valid) {
        char buf[64];
        // The format drops trailing zeros and the point of a whole number: 1e5 comes out as
        // "100000" and .5 as "0.5", which is how the expected tokens are written.
        snprintf(buf, sizeof buf, "%.15g", s->value.number);
        return buf;
    }
    // Built from the counted length, so a NUL byte inside the text is kept. A value without text
    // gives an empty string.
    return std::string(s->text ? s->text : "", s->length);
}

// The mask strips the bits above the kind number before it is used as an index into the table of
// names. The result points into that table and is not to be freed.
const char *kind_name(u16 kind) { return operand_kind_names[kind & A_MASK]; }

// One operand as kind:value, the value being the text, number or Symbol name.
std::string operand(const Operand &o) {
    // The kind decides which member of the operand's union may be read, so each group of cases
    // below touches only the member that belongs to it.
    std::string k = kind_name(o.kind);
    switch (o.kind & A_MASK) {
    case A_LITERAL:
    case A_DOUBLEQUOTE:
    case A_BACKTICK:
        return k + ":" + literal_text(o.p.str);
    case A_READ:
    case A_INDREAD:
    case A_STAB:
    case A_LVAL:
        return k + ":" + symbol_name(o.p.sym);
    case A_GLOB:
        // For a glob the Symbol's value holds the pattern text, so that text is shown instead of
        // the Symbol's name: <*.c> gives "GLOB:*.c".
        return k + ":" + literal_text(symbol_value(o.p.sym));
    default:
        return k;
    }
}

// Tokens below T_NAME are single characters, shown in quotes, apart from 0 (end of input) and 1 (a
// construct that failed). The rest are looked up by their distance from T_NAME.
std::string token_name(int t) {
    // The strings must stand in the order of the token numbers from T_NAME to T_DECR, with a
    // filler for a number that has no name. A token added or moved in the enumeration shifts every
    // later name unless this table follows.
    static const char *const names[] = {
        "T_NAME", "T_LABEL", "257?", "T_OPEN", "T_SELECT", "T_LOOPCTL", "T_RANGE", "T_USING",
        "T_FORMAT", "T_DO", "T_SHIFT", "T_PUSH", "T_POP", "T_MODIFY_OP", "T_WHILE", "T_UNTIL",
        "T_IF", "T_UNLESS", "T_ELSE", "T_ELSIF", "T_CONTINUE", "T_SPLIT", "T_SPRINTF", "T_FOR",
        "T_IO_H", "T_IO_HL", "T_IO_HVL", "T_IO_HVVL", "T_IO_HH", "T_IO_HHVVL", "T_OP_NOARGS",
        "T_OP_OPTARG", "T_OP_VL", "T_OP_VV", "T_OP_VVL", "T_OP_VVVL", "T_OP_VVVVL", "T_OP_HASH",
        "T_OP_HASH_VL", "T_OP_V_LIST", "T_SUB", "T_FILE_TEST_OP", "T_LOCAL", "T_DELETE",
        "T_COMPARE", "T_EQUALITY", "T_MULTIPLY", "T_ADDITIVE", "T_PACKAGE", "T_AMPERSAND",
        "T_FORMLINES", "T_SCALARVAR", "T_LAST_INDEX", "T_ARRAYVAR", "T_HASHVAR", "T_GLOBVAR",
        "T_SUBSTITUTION", "T_MATCHPAT", "T_TERM", "T_TRANSLITERATION", "T_LIST_OPERATOR",
        "T_LOGICAL_OR", "T_LOGICAL_AND", "T_NAMED_UNARY", "T_LSHIFT", "T_RSHIFT", "T_BIND",
        "T_NBIND", "T_UNARY_PREC", "T_POWER", "T_INCR", "T_DECR"};
    if (t >= T_NAME && t <= T_DECR) return names[t - T_NAME];
    if (t == 0) return "EOF";
    if (t == 1) return "FAILED";
    return std::string("'") + (char)t + "'";
}

// Tells for which tokens token_value.number is an operation number, so that describe can add its
// name, as in "T_COMPARE(SLE)". A token missing here would be printed bare, and a wrong operation
// would then go unnoticed.
bool carries_op(int t) {
    switch (t) {
    case T_LOOPCTL: case T_PUSH: case T_MODIFY_OP: case T_SPRINTF: case T_IO_H: case T_IO_HL:
    case T_IO_HVL: case T_IO_HVVL: case T_IO_HH: case T_IO_HHVVL: case T_OP_NOARGS:
    case T_OP_OPTARG: case T_OP_VL: case T_OP_VV: case T_OP_VVL: case T_OP_VVVL:
    case T_OP_VVVVL: case T_OP_HASH: case T_OP_HASH_VL: case T_OP_V_LIST: case T_FILE_TEST_OP:
    case T_COMPARE: case T_EQUALITY: case T_MULTIPLY: case T_ADDITIVE: case T_LIST_OPERATOR:
    case T_NAMED_UNARY:
        return true;
    default:
        return false;
    }
}

// The token just returned, with its value.
std::string describe(int t) {
    // Reads token_value, so it must be called before the next call of next(), which frees the text
    // or node of this token and overwrites the value.
    std::string s = token_name(t);
    if (carries_op(t)) return s + "(" + op_name((unsigned)token_value.number) + ")";
    switch (t) {
    case T_NAME:
    case T_LABEL:
        return s + "(" + token_value.text + ")";
    case T_SCALARVAR:
    case T_ARRAYVAR:
    case T_HASHVAR:
    case T_GLOBVAR:
    case T_LAST_INDEX:
        return s + "(" + symbol_name(token_value.sym) + ")";
    case T_RANGE:
        // The number tells the two range operators apart: ".." gives T_RANGE(16) and "..." gives
        // T_RANGE(0).
        return s + "(" + std::to_string(token_value.number) + ")";
    case T_TERM:
        // An OP_ITEM node only wraps one operand, so the operand in arg[1] is shown. Any other
        // node is shown by its operation, as "T_TERM(WANTARRAY)" is.
        if (token_value.node && token_value.node->op == OP_ITEM)
            return s + "(" + operand(token_value.node->arg[1]) + ")";
        return s + "(" + (token_value.node ? op_name(token_value.node->op) : "none") + ")";
    case T_MATCHPAT:
    case T_SUBSTITUTION:
    case T_TRANSLITERATION:
        // A scanner that reports an error can still return its normal token with a null node;
        // "(none)" makes that visible, as for "/abc" without its closing slash.
        return s + (token_value.node ? "" : "(none)");
    default:
        return s;
    }
}

// Sets up the global state the lexer works on and takes the parser's place as the owner of token
// values. A value lives until the next token is asked for, unless node_of has moved its node to
// held_nodes. The lexer's state is global, so what a test switches on and TearDown does not reset
// must be switched off by the test itself.
class LexerTest : public ::testing::Test {
protected:
    // The script file written by script(), which TearDown removes. It stays empty in a test that
    // uses only source().
    std::string file_name;
    // Index of the "_EVAL_" loop entry made by SetUp. fatal_of sets loop_top back to it after each
    // caught error.
    i32 entry = -1;

    void SetUp() override {
        // Comes first, because the steps below need the main package, the save stack and the
        // compile position it makes; setting $@ at the end looks a name up in that package.
        fixture_packages();
        current_package_name = scalar_make("main", 0);
        compile_state_reset();
        subroutine_name = scalar_make("main", 0);
        value_stack = array_new(nullptr);
        // The stack holds its values without owning them, so freeing the array in TearDown leaves
        // the values to their owners.
        value_stack->flags &= (u8)~ARRAY_OWNING;
        // An eval depth of 1 together with the "_EVAL_" loop entry makes a fatal error unwind to
        // the test instead of ending the process. script() sets the depth back to 0 for file
        // input.
        eval_depth = 1;
        loop_top = -1;
        entry = loop_push("_EVAL_", -1);
        // These modes are globals that the command line would set. They are cleared here so that a
        // mode left on by an earlier test cannot change the tokens of this one.
        loop_mode = print_loop_mode = line_end_mode = autosplit_mode = false;
        debugger_enabled = preprocess_mode = extract_mode = false;
        case_fold_used = vec_used = false;
        // Reports are read from $@ by the tests, so it has to be empty before the first token is
        // scanned.
        scalar_set_text(symbol_value(sym("@")), "", 0);
    }
    void TearDown() override {
        // next() frees a token only when the following one is asked for, so the value of the last
        // token is still owned here.
        release(last_token);
        last_token = 0;
        for (OpNode *n : held_nodes) free_expression(n);
        held_nodes.clear();
        // Standard input is shared by the whole process and must stay open. The stream can also be
        // null already, since the lexer gives it up at the end of a script.
        if (script_stream && script_stream != host_stdin) stream_close(script_stream);
        script_stream = nullptr;
        scalar_free(line_buffer);
        line_buffer = nullptr;
        scalar_free(current_package_name);
        current_package_name = nullptr;
        scalar_free(subroutine_name);
        subroutine_name = nullptr;
        array_free(value_stack);
        value_stack = nullptr;
        array_free(save_stack);
        save_stack = nullptr;
        if (!file_name.empty()) remove(file_name.c_str());
        eval_depth = 0;
        loop_top = -1;
        pattern_mode = "";
        warnings_enabled = false;
    }

    // Nodes handed to the test by node_of, freed when the test ends.
    std::vector<OpNode *> held_nodes;

    // Frees what the token just returned owns, as the parser's actions would.
    static void release(int t) {
        // The token number decides which member of token_value is owned. Tokens that carry a
        // Symbol or a number own nothing: Symbols stay in their package.
        switch (t) {
        case T_NAME:
        case T_LABEL:
            mem_free(token_value.text);
            break;
        case T_TERM:
        case T_MATCHPAT:
        case T_SUBSTITUTION:
        case T_TRANSLITERATION:
            // The node is null when the pattern or translation was not terminated, so null is
            // passed on here as well.
            free_expression(token_value.node);
            break;
        case T_FORMLINES:
            format_free(token_value.form);
            break;
        default:
            break;
        }
    }

    // The token whose value still has to be freed, or 0 when there is none. node_of sets it to 0
    // when it takes over the node.
    int last_token = 0;

    // The next token; what the one before it owned is freed first.
    int next() {
        release(last_token);
        // Cleared before scanning, because lex_token can leave with an Unwind. Without this
        // TearDown would free the previous token a second time.
        last_token = 0;
        last_token = lex_token();
        return last_token;
    }

    // Points the lexer at text held whole in the buffer, as for eval text.
    void source(const std::string &text, int state = EXPECT_STATEMENT) {
        // The compile position is left as it is, so a second text goes on counting lines where the
        // first one stopped. Tests that check lines set compile_position.line themselves.
        scalar_set_text(line_buffer, text.data(), (u32)text.size());
        // The lexer's positions are pointers into the buffer's bytes, so they can be set only
        // after the new text is in place.
        lex_point_at_buffer();
        expect = state;
    }

  public:
    // Gives lex_in_child, which is not a member, access to the protected script().
    void script_for_child(const std::string &text) { script(text); }

  protected:
    // Points the lexer at a script file with this content, read line by line.
    void script(const std::string &text) {
        // The process number keeps test programs that run at the same time, and forked children,
        // from writing to one another's file.
        file_name = "/tmp/wick-lexer-test-" + std::to_string(getpid()) + ".wk";
        ASSERT_TRUE(file_write(file_name, text));
        script_stream = stream_open(file_name.c_str(), "r");
        ASSERT_NE(script_stream, nullptr);
        // With an empty buffer the lexer has to fetch its first line from script_stream, which
        // starts the reading line by line.
        scalar_set_text(line_buffer, "", 0);
        lex_point_at_buffer();
        compile_position.line = 0;
        // A script is not eval text: a fatal error in it ends the process. Texts that may fail
        // this way are therefore lexed in a child by lex_in_child.
        eval_depth = 0;
        expect = EXPECT_STATEMENT;
    }

    // All tokens up to the end of input (at most 200).
    std::vector<std::string> all(const std::string &text, int state = EXPECT_STATEMENT) {
        source(text, state);
        return drain();
    }
    std::vector<std::string> drain() {
        std::vector<std::string> out;
        // The bound turns a lexer that has stopped advancing into a failed comparison instead of a
        // test that hangs.
        for (int i = 0; i < 200; i++) {
            int t = next();
            if (t == 0) break;
            // The description is a copy made at once, since the following next() frees the token's
            // value.
            out.push_back(describe(t));
        }
        return out;
    }
    // The first token of the text, with the state that follows it.
    std::string first(const std::string &text, int state = EXPECT_TERM, int *after = nullptr) {
        source(text, state);
        std::string d = describe(next());
        // The expectation state is read right after the token, before anything else is scanned, so
        // it is the state this token left behind.
        if (after) *after = expect;
        return d;
    }
    // The node of the first token (a term, pattern or transliteration).
    OpNode *node_of(const std::string &text, int state = EXPECT_TERM) {
        source(text, state);
        int t = next();
        if (t == T_TERM || t == T_MATCHPAT || t == T_SUBSTITUTION || t == T_TRANSLITERATION) {
            // The node changes owner here: clearing last_token keeps next() from freeing it, and
            // TearDown frees it from the list. A test can therefore hold the nodes of several
            // texts at once.
            held_nodes.push_back(token_value.node);
            last_token = 0;
        }
        return token_value.node;
    }

    // Runs f; a fatal error comes back here and its message is returned ("" when none).
    std::string fatal_of(const std::function<void()> &f) {
        try {
            f();
        } catch (Unwind &) {
            // Makes the "_EVAL_" entry the top of the loop stack again, so that a further fatal
            // error in the same test is caught too.
            loop_top = entry;
            return reports();
        }
        return "";
    }
};

// Turns the literals into the vector type that drain returns, so that EXPECT_EQ can compare the
// two and print both on a failure.
std::vector<std::string> list(std::initializer_list<const char *> items) {
    return std::vector<std::string>(items.begin(), items.end());
}

// ---------------------------------------------------------------------------------------
// Keywords
// Catches a keyword in the wrong class, or leaving the wrong expectation state after it.

TEST_F(LexerTest, KeywordClasses) {
    // Each case has the text, its first token and the state expected after it. The same word can
    // change class with what follows: "sin $x" is a named unary operator, "sin($x)" an operation
    // with an optional argument. A backslash before a keyword makes it a plain name, and so does a
    // change of case, as in "Sin".
    struct Case {
        const char *text, *token;
        int after;
    } cases[] = {
        {"sin $x", "T_NAMED_UNARY(SIN)", EXPECT_TERM},
        {"sin($x)", "T_OP_OPTARG(SIN)", EXPECT_TERM},
        {"print 1", "T_LIST_OPERATOR(PRINT)", EXPECT_TERM},
        {"fork;", "T_OP_NOARGS(FORK)", EXPECT_OPERATOR},
        {"getpwnam 1", "T_OP_OPTARG(GPWNAM)", EXPECT_OPERATOR},
        {"atan2(1,2)", "T_OP_VL(ATAN2)", EXPECT_OPERATOR},
        {"substr($x,1)", "T_OP_VV(SUBSTR)", EXPECT_OPERATOR},
        {"vec($x,1,1)", "T_OP_VVL(VEC)", EXPECT_OPERATOR},
        {"semctl 1", "T_OP_VVVL(SEMCTL)", EXPECT_OPERATOR},
        {"msgrcv 1", "T_OP_VVVVL(MSGRCV)", EXPECT_OPERATOR},
        {"close F", "T_IO_H(CLOSE)", EXPECT_OPERATOR},
        {"opendir D", "T_IO_HL(OPENDIR)", EXPECT_OPERATOR},
        {"ioctl F", "T_IO_HVL(SYSIOCTL)", EXPECT_OPERATOR},
        {"socket S", "T_IO_HVVL(SOCKET)", EXPECT_OPERATOR},
        {"pipe A", "T_IO_HH(PIPE)", EXPECT_OPERATOR},
        {"socketpair A", "T_IO_HHVVL(SOCKPAIR)", EXPECT_OPERATOR},
        {"keys %h", "T_OP_HASH(KEYS)", EXPECT_TERM},
        {"dbmopen %h", "T_OP_HASH_VL(DBMOPEN)", EXPECT_OPERATOR},
        {"join ','", "T_OP_V_LIST(JOIN)", EXPECT_OPERATOR},
        {"splice @a", "T_PUSH(SPLICE)", EXPECT_TERM},
        {"undef $x", "T_MODIFY_OP(UNDEF)", EXPECT_TERM},
        {"goto X", "T_LOOPCTL(GOTO)", EXPECT_OPERATOR},
        {"le 1", "T_COMPARE(SLE)", EXPECT_TERM},
        {"GE 1", "T_COMPARE(SGE)", EXPECT_TERM},
        {"cmp 1", "T_EQUALITY(SCMP)", EXPECT_TERM},
        {"sprintf(1)", "T_SPRINTF(SPRINTF)", EXPECT_OPERATOR},
        {"shift;", "T_SHIFT", EXPECT_OPERATOR},
        {"split(1)", "T_SPLIT", EXPECT_OPERATOR},
        {"local $x", "T_LOCAL", EXPECT_TERM},
        {"package x;", "T_PACKAGE", EXPECT_TERM},
        {"using", "T_USING", EXPECT_TERM},
        {"getfoo 1", "T_NAME(getfoo)", EXPECT_OPERATOR},
        {"Sin 1", "T_NAME(Sin)", EXPECT_OPERATOR},
        {"\\print 1", "T_NAME(print)", EXPECT_OPERATOR},
    };
    for (const Case &c : cases) {
        int after = -1;
        EXPECT_EQ(first(c.text, EXPECT_TERM, &after), c.token) << c.text;
        EXPECT_EQ(after, c.after) << c.text;
    }
}

TEST_F(LexerTest, KeywordsCarryTheLineAndTheSaveDepth) {
    compile_position.line = 7;
    EXPECT_EQ(first("while (1)", EXPECT_STATEMENT), "T_WHILE");
    EXPECT_EQ(token_value.number, 7);
    EXPECT_EQ(first("foreach $x (1)", EXPECT_STATEMENT), "T_FOR");
    EXPECT_EQ(token_value.number, 7);
    // Taken before the first sub, because scanning "sub" saves the outer subroutine name on the
    // save stack. The token hands this depth on, so that whoever finishes the subroutine knows how
    // far to unwind.
    i32 depth = save_stack->fill;
    EXPECT_EQ(first("sub foo { }", EXPECT_STATEMENT), "T_SUB");
    EXPECT_EQ(token_value.number, depth);
    EXPECT_EQ(literal_text(subroutine_name), "main'foo");
    EXPECT_EQ(subroutine_line, 7);
    // The name is forced to be a bare word, even when it is a keyword.
    source("sub print { }");
    // Passes over T_SUB, so that the next token is the name.
    next();
    EXPECT_EQ(describe(next()), "T_NAME(print)");
    // Undoes the saves of both subs scanned since depth was taken, which brings the name back from
    // "main'print" to "main".
    unwind_save_stack(depth);
    EXPECT_EQ(literal_text(subroutine_name), "main");
}

TEST_F(LexerTest, KeywordSideEffects) {
    // The flag is global, so it is cleared before each keyword; otherwise a value left by eval
    // would hide a require that does not set it.
    create_all_symbols = false;
    first("eval $x");
    EXPECT_TRUE(create_all_symbols);
    create_all_symbols = false;
    first("require 'x'");
    EXPECT_TRUE(create_all_symbols);
    // The count is never reset between tests, so the difference is checked instead of a fixed
    // number.
    i32 studies = study_count;
    first("study");
    EXPECT_EQ(study_count, studies + 1);
    first("vec($x,0,1)");
    EXPECT_TRUE(vec_used);
    // Makes sure that none of the texts above has created ENV, since otherwise the check after
    // chdir would prove nothing.
    EXPECT_EQ(symbol_lookup("ENV", 0), nullptr);
    first("chdir '/'");
    EXPECT_NE(symbol_lookup("ENV", 0), nullptr);
    EXPECT_EQ(all("format STDOUT =\n@<<\n$x\n.\n1;\n"),
              list({"T_FORMAT", "T_NAME(STDOUT)", "'='", "T_FORMLINES", "T_TERM(LITERAL:1)",
                    "';'"}));
    // The flag asks for the format body at the next line. Once T_FORMLINES has been handed out it
    // must be down, or the line "1;" would be taken for a body too.
    EXPECT_FALSE(format_pending);
}

TEST_F(LexerTest, WordFollowedByAColonIsALabelOnlyAtStatementStart) {
    // The same "word colon" shape is a label at the start of a statement, also after "{" and with
    // a blank before the colon, but stays a name inside ?: where an operator has been seen before
    // it.
    EXPECT_EQ(all("LOOP: while"), list({"T_LABEL(LOOP)", "T_WHILE"}));
    EXPECT_EQ(all("$x ? a : b"), list({"T_SCALARVAR(x)", "'?'", "T_NAME(a)", "':'", "T_NAME(b)"}));
    EXPECT_EQ(all("{ NEXT : $x }"),
              list({"'{'", "T_LABEL(NEXT)", "T_SCALARVAR(x)", "';'", "'}'"}));
}

TEST_F(LexerTest, ListOperatorWithParenIsHandedOutAsAGroup) {
    // The parenthesis comes out before the operator, so the parser sees (print 1,2) || die.
    // Without this order the || would become part of the print list.
    EXPECT_EQ(all("print(1,2) || die"),
              list({"'('", "T_LIST_OPERATOR(PRINT)", "T_TERM(LITERAL:1)", "','",
                    "T_TERM(LITERAL:2)", "')'", "T_LOGICAL_OR", "T_LIST_OPERATOR(DIE)"}));
    // The marked paren is restored in the buffer.
    EXPECT_EQ(std::string(line_buffer->text), "print(1,2) || die");
}

TEST_F(LexerTest, EveryBlockEndsWithAnEmptyStatement) {
    EXPECT_EQ(all("{ $x }"), list({"'{'", "T_SCALARVAR(x)", "';'", "'}'"}));
    // The extra semicolon exists only as a token: the text in the buffer must be the same as
    // before the scan.
    EXPECT_EQ(std::string(line_buffer->text), "{ $x }");
}

TEST_F(LexerTest, BareWordsAfterPrintAndSort) {
    // After print a bare word is a file handle and a term follows, so the minus is the unary '-'
    // and not T_ADDITIVE(SUBTRACT).
    EXPECT_EQ(all("print STDERR -1"),
              list({"T_LIST_OPERATOR(PRINT)", "T_NAME(STDERR)", "'-'", "T_TERM(LITERAL:1)"}));
    EXPECT_EQ(all("sort byname @x"),
              list({"T_LIST_OPERATOR(SORT)", "T_NAME(byname)", "T_ARRAYVAR(x)"}));
    // A keyword naming the sort routine is forced to be a word; keys is not.
    EXPECT_EQ(all("sort reverse @x"),
              list({"T_LIST_OPERATOR(SORT)", "T_NAME(reverse)", "T_ARRAYVAR(x)"}));
    EXPECT_EQ(all("sort keys %h"),
              list({"T_LIST_OPERATOR(SORT)", "T_OP_HASH(KEYS)", "T_HASHVAR(h)"}));
}

TEST_F(LexerTest, CommaAfterAHandleIsFatal) {
    EXPECT_EQ(fatal_of([&] { all("print STDOUT, 1"); }),
              "No comma allowed after filehandle at test.wk line 1.\n");
    EXPECT_EQ(fatal_of([&] { all("sort foo, @x"); }),
              "No comma allowed after subroutine name at test.wk line 1.\n");
    // The counterexample: length is a keyword and not a handle, so the comma after it is no error
    // and fatal_of returns an empty string.
    EXPECT_EQ(fatal_of([&] { all("print length, 1"); }), "");
    EXPECT_EQ(fatal_of([&] { all("sort ;"); }),
              "sort is now a reserved word at test.wk line 1.\n");
    EXPECT_EQ(fatal_of([&] { all("for x (1)"); }),
              "Missing $ on loop variable at test.wk line 1.\n");
}

TEST_F(LexerTest, SpecialWords) {
    // A line other than 1, so that __LINE__ is seen to give the current line.
    compile_position.line = 12;
    EXPECT_EQ(first("__LINE__"), "T_TERM(LITERAL:12)");
    EXPECT_EQ(first("__FILE__"), "T_TERM(LITERAL:test.wk)");
    EXPECT_EQ(first("wantarray"), "T_TERM(WANTARRAY)");
    // x repeats where an operator is expected, also directly before a digit.
    EXPECT_EQ(all("$s x3", EXPECT_TERM),
              list({"T_SCALARVAR(s)", "T_MULTIPLY(REPEAT)", "T_TERM(LITERAL:3)"}));
    // Only x itself, or x with a digit after it, repeats. With another letter after it the word is
    // an ordinary name.
    EXPECT_EQ(all("$s xx", EXPECT_TERM), list({"T_SCALARVAR(s)", "T_NAME(xx)"}));
    EXPECT_EQ(first("x", EXPECT_TERM), "T_NAME(x)");
    // Inside eval text __END__ is the end of the input.
    EXPECT_EQ(all("1; __END__ 2;"), list({"T_TERM(LITERAL:1)", "';'"}));
}

// ---------------------------------------------------------------------------------------
// Characters whose meaning depends on the expectation state
// Catches a character read as an operator where a term starts, or the other way round.

TEST_F(LexerTest, OperatorOrTerm) {
    // Most characters are listed with both states. After an operand "/ 2" divides, while "/a/"
    // where a term is due is a pattern. A minus is a file test only before a single letter that
    // names one: "-e $f" gives FTIS, but "-foo" and "-q 1" begin with a plain '-'.
    struct Case {
        const char *text;
        int state;
        const char *token;
    } cases[] = {
        {"/ 2", EXPECT_OPERATOR, "T_MULTIPLY(DIVIDE)"},
        {"/a/", EXPECT_TERM, "T_MATCHPAT"},
        {"< 2", EXPECT_OPERATOR, "T_COMPARE(LT)"},
        {"<= 2", EXPECT_OPERATOR, "T_COMPARE(LE)"},
        {"<=> 2", EXPECT_OPERATOR, "T_EQUALITY(NCMP)"},
        {"<< 2", EXPECT_OPERATOR, "T_LSHIFT"},
        {"<STDIN>", EXPECT_TERM, "T_TERM(READ:STDIN)"},
        {"% 2", EXPECT_OPERATOR, "T_MULTIPLY(MODULO)"},
        {"%h", EXPECT_TERM, "T_HASHVAR(h)"},
        {"* 2", EXPECT_OPERATOR, "T_MULTIPLY(MULTIPLY)"},
        {"** 2", EXPECT_OPERATOR, "T_POWER"},
        {"*name", EXPECT_TERM, "T_GLOBVAR(name)"},
        {"& 2", EXPECT_OPERATOR, "'&'"},
        {"&& 2", EXPECT_TERM, "T_LOGICAL_AND"},
        {"&sub", EXPECT_TERM, "T_AMPERSAND"},
        {"? 2", EXPECT_OPERATOR, "'?'"},
        {"?a?", EXPECT_TERM, "T_MATCHPAT"},
        {"- 1", EXPECT_OPERATOR, "T_ADDITIVE(SUBTRACT)"},
        {"-1", EXPECT_TERM, "'-'"},
        {". 1", EXPECT_OPERATOR, "T_ADDITIVE(CONCAT)"},
        {".5", EXPECT_TERM, "T_TERM(LITERAL:0.5)"},
        {"..", EXPECT_OPERATOR, "T_RANGE(16)"},
        {"...", EXPECT_OPERATOR, "T_RANGE(0)"},
        {"-e $f", EXPECT_TERM, "T_FILE_TEST_OP(FTIS)"},
        {"-d _", EXPECT_OPERATOR, "T_FILE_TEST_OP(FTDIR)"},
        {"-foo", EXPECT_TERM, "'-'"},
        {"-q 1", EXPECT_TERM, "'-'"},
        {"++", EXPECT_TERM, "T_INCR"},
        {"!~", EXPECT_TERM, "T_NBIND"},
        {"=~", EXPECT_TERM, "T_BIND"},
        {"!= 1", EXPECT_TERM, "T_EQUALITY(NE)"},
        {">>", EXPECT_TERM, "T_RSHIFT"},
        {">= 1", EXPECT_TERM, "T_COMPARE(GE)"},
    };
    for (const Case &c : cases) EXPECT_EQ(first(c.text, c.state), c.token) << c.text;
}

TEST_F(LexerTest, AmpersandForcesTheNameToBeAWord) {
    // Without the forced word, print would come out as a list operator and the call of a
    // subroutine with that name could not be parsed.
    EXPECT_EQ(all("&print(1)", EXPECT_TERM),
              list({"T_AMPERSAND", "T_NAME(print)", "'('", "T_TERM(LITERAL:1)", "')'"}));
}

TEST_F(LexerTest, FileTimeTestsCreateTheStartTime) {
    // The name is the single control byte 024. It must be missing first, so that its creation can
    // be put down to the -M that follows.
    EXPECT_EQ(symbol_lookup("\024", 0), nullptr);
    EXPECT_EQ(first("-M $f"), "T_FILE_TEST_OP(FTMTIME)");
    EXPECT_NE(symbol_lookup("\024", 0), nullptr);
}

TEST_F(LexerTest, PrintHeuristicAfterAScalar) {
    // A blank before the minus and none after it decides here: after "print $fh" a term begins, so
    // -1 is printed to the handle. The next text has the same spacing outside print and subtracts,
    // and "/ 2" with a blank on both sides divides even after print.
    EXPECT_EQ(all("print $fh -1"),
              list({"T_LIST_OPERATOR(PRINT)", "T_SCALARVAR(fh)", "'-'", "T_TERM(LITERAL:1)"}));
    EXPECT_EQ(all("$x -1"), list({"T_SCALARVAR(x)", "T_ADDITIVE(SUBTRACT)", "T_TERM(LITERAL:1)"}));
    EXPECT_EQ(all("print $fh /x/"),
              list({"T_LIST_OPERATOR(PRINT)", "T_SCALARVAR(fh)", "T_MATCHPAT"}));
    EXPECT_EQ(all("print $x / 2"),
              list({"T_LIST_OPERATOR(PRINT)", "T_SCALARVAR(x)", "T_MULTIPLY(DIVIDE)",
                    "T_TERM(LITERAL:2)"}));
}

TEST_F(LexerTest, Variables) {
    EXPECT_EQ(first("$#list"), "T_LAST_INDEX(list)");
    // Mentioning $#list is enough to create the array, and the same holds for @ARGV and %h below.
    EXPECT_NE(symbol_array(sym("list")), nullptr);
    // $# followed by anything but a letter or _ is the variable $#.
    EXPECT_EQ(first("$#;"), "T_SCALARVAR(#)");
    EXPECT_EQ(first("${name}"), "T_SCALARVAR(name)");
    // The caret form is turned into one control byte: T is 84, less 64 is 20, which is octal 024.
    EXPECT_EQ(first("$^T"), "T_SCALARVAR(\024)");
    // A name that begins with a digit consists of digits only, so the letters are left for the
    // next token.
    EXPECT_EQ(first("$123abc"), "T_SCALARVAR(123)");
    // The first quote separates package a from name b. The second has no name after it and is not
    // taken.
    EXPECT_EQ(first("$a'b'"), "T_SCALARVAR(b)");
    EXPECT_EQ(symbol_name(symbol_lookup("a'b", 0)), std::string("b"));
    EXPECT_EQ(first("$'"), "T_SCALARVAR(')");
    EXPECT_EQ(first("@ARGV"), "T_ARRAYVAR(ARGV)");
    EXPECT_NE(symbol_array(sym("ARGV")), nullptr);
    EXPECT_EQ(first("%h"), "T_HASHVAR(h)");
    EXPECT_NE(symbol_hash(sym("h")), nullptr);
    // A braced expression is rewritten into a parenthesised term.
    EXPECT_EQ(all("${$r} + @{$l}", EXPECT_TERM),
              list({"'('", "T_SCALARVAR($)", "T_NAME(r)", "')'", "T_ADDITIVE(ADD)", "'('",
                    "T_ARRAYVAR($)", "T_NAME(l)", "')'"}));
    source("${$r}", EXPECT_TERM);
    next();
    // The rewriting happens in place and keeps the length: the five bytes "${$r}" become the five
    // bytes "($$r)". The tokens above are what this new text gives.
    EXPECT_EQ(std::string(line_buffer->text), "($$r)");
}

TEST_F(LexerTest, StatementLineIsTheLowestLineOfTheStatement) {
    compile_position.line = 5;
    all("$x = 1");
    EXPECT_EQ(statement_line, 5);
    // Resets the mark to a value above any line, so that the next statement's first token can
    // lower it to its own line.
    statement_line = NO_LINE;
    compile_position.line = 9;
    first("{ $x");
    EXPECT_EQ(statement_line, 65535);
    EXPECT_EQ(token_value.number, 9);
    compile_position.line = 3;
    source("$a\n+\n$b;\n");
    statement_line = NO_LINE;
    drain();
    EXPECT_EQ(statement_line, 3);
    EXPECT_EQ(compile_position.line, 6);
}

// ---------------------------------------------------------------------------------------
// Numbers
// Catches a number read in the wrong radix or cut short, and an octal error not reported.

TEST_F(LexerTest, NumbersInEveryRadix) {
    // Underscores are skipped, so 0xff_ff is 65535, and an exponent without digits is ignored, so
    // 7e is 7. The last two cases touch the 32-bit limit: octal 037777777777 is exactly
    // 4294967295, and nine hexadecimal F digits give that value as well.
    struct Case {
        const char *text;
        double value;
    } cases[] = {
        {"0x1F", 31},   {"0xff_ff", 65535}, {"0x", 0},      {"017", 15},    {"0", 0},
        {"1_000", 1000}, {"12.5", 12.5},     {"1.", 1},      {".25", 0.25},  {"1e3", 1000},
        {"1.5E-2", 0.015}, {"2e+2", 200},    {"0.5", 0.5},   {"7e", 7},
        {"0xFFFFFFFFF", 4294967295.0}, {"037777777777", 4294967295.0},
    };
    for (const Case &c : cases) {
        OpNode *n = node_of(c.text);
        ASSERT_NE(n, nullptr) << c.text;
        ASSERT_EQ(n->arg[1].kind, A_LITERAL) << c.text;
        Scalar *v = n->arg[1].p.str;
        // literal_text relies on this: it shows a literal as a number only while its flags are 0.
        EXPECT_EQ(v->flags, 0) << c.text << ": a number has no text part";
        EXPECT_TRUE(v->number_valid) << c.text;
        EXPECT_DOUBLE_EQ(v->value.number, c.value) << c.text;
    }
    EXPECT_EQ(syntax_error_count, 0);
    // A dot followed by a second dot is not a decimal point. Read as one, "1." would swallow half
    // of the range operator.
    EXPECT_EQ(all("1..5", EXPECT_TERM),
              list({"T_TERM(LITERAL:1)", "T_RANGE(16)", "T_TERM(LITERAL:5)"}));
    EXPECT_EQ(all("0..5", EXPECT_TERM),
              list({"T_TERM(LITERAL:0)", "T_RANGE(16)", "T_TERM(LITERAL:5)"}));
    // The exponent stops at the first byte that is no digit, and the remaining letters form a word
    // of their own.
    EXPECT_EQ(all("1e5abc", EXPECT_TERM), list({"T_TERM(LITERAL:100000)", "T_NAME(abc)"}));
    // Where an operator is expected, x right after a number repeats.
    EXPECT_EQ(all("1x2", EXPECT_TERM),
              list({"T_TERM(LITERAL:1)", "T_MULTIPLY(REPEAT)", "T_TERM(LITERAL:2)"}));
}

TEST_F(LexerTest, IllegalOctalDigitIsReportedAndKept) {
    // The digit is reported but still added in, 0*8 + 9 = 9, so that scanning can go on and find
    // further errors.
    EXPECT_EQ(first("09"), "T_TERM(LITERAL:9)");
    EXPECT_EQ(syntax_error_count, 1);
    EXPECT_NE(reports().find("Illegal octal digit in file test.wk at line 1"), std::string::npos)
        << reports();
    EXPECT_EQ(first("0189"), "T_TERM(LITERAL:137)");  // 1*64 + 8*8 + 9
}

TEST_F(LexerTest, LongNumbersAndWordsStayWhole) {
    std::string digits(400, '1');
    OpNode *n = node_of(digits);
    // A number of 400 digits is larger than a double can hold, so both sides are infinity. A lexer
    // that cut the digits short would give a finite value.
    EXPECT_DOUBLE_EQ(n->arg[1].p.str->value.number, strtod(digits.c_str(), nullptr));
    std::string word(1000, 'w');
    std::vector<std::string> toks = all(word + " 1");
    ASSERT_EQ(toks.size(), 2u);
    EXPECT_EQ(toks[0], "T_NAME(" + word + ")");
    std::string name(300, 'v');
    // A variable name, unlike the bare word above, goes into a buffer of fixed size, so it keeps
    // at most TOKEN_TEXT_SIZE - 1 characters.
    EXPECT_EQ(first("$" + name), "T_SCALARVAR(" + name.substr(0, TOKEN_TEXT_SIZE - 1) + ")");
}

// ---------------------------------------------------------------------------------------
// Quotes
// Catches a string or here-document that ends at the wrong place or counts the wrong lines.

TEST_F(LexerTest, QuotedStrings) {
    // A string with nothing to interpolate becomes a LITERAL with its escapes already replaced:
    // \x41 and \101 are both "A", and \cz is byte 032. With a variable or a case escape it stays a
    // DOUBLEQUOTE, where an escaped dollar or backslash keeps its backslash for the interpolation
    // step. A command in backquotes is a BACKTICK either way.
    struct Case {
        const char *text, *term;
    } cases[] = {
        {"\"a\\$b\"", "T_TERM(LITERAL:a$b)"},
        {"\"a$b\"", "T_TERM(DOUBLEQUOTE:a$b)"},
        {"'a\\nb'", "T_TERM(LITERAL:a\\nb)"},
        {"'it\\'s \\\\ \\q'", "T_TERM(LITERAL:it's \\ \\q)"},
        {"\"\\cA\\x41\\101\\t\"", "T_TERM(LITERAL:\001AA\t)"},
        {"\"\\cz\\e\\q\"", "T_TERM(LITERAL:\032\033q)"},
        {"\"a\\\\$x\"", "T_TERM(DOUBLEQUOTE:a\\\\$x)"},
        {"\"\\$x\\n$y\"", "T_TERM(DOUBLEQUOTE:\\$x\n$y)"},
        {"\"\\Uabc\"", "T_TERM(DOUBLEQUOTE:\\Uabc)"},
        {"\"a\\1\"", "T_TERM(LITERAL:a\001)"},
        {"`ls $d`", "T_TERM(BACKTICK:ls $d)"},
        {"`ls`", "T_TERM(BACKTICK:ls)"},
        {"q(a\\)b)", "T_TERM(LITERAL:a)b)"},
        {"qq{$x}", "T_TERM(DOUBLEQUOTE:$x)"},
        {"qq<a>", "T_TERM(LITERAL:a)"},
        {"qx[pwd]", "T_TERM(BACKTICK:pwd)"},
        {"\"x$\"", "T_TERM(LITERAL:x$)"},
        {"\"tail\\", nullptr},
    };
    for (const Case &c : cases) {
        if (!c.term) continue;
        EXPECT_EQ(first(c.text), c.term) << c.text;
    }
    // Every $ reference gets its Symbol; an @ reference only for the special arrays.
    first("\"$made @notmade @ARGV\"");
    // Looking up without SYMBOL_CREATE shows what the scan itself made; asking through sym() would
    // create the name and the check would always pass.
    EXPECT_NE(symbol_lookup("made", 0), nullptr);
    EXPECT_EQ(symbol_lookup("notmade", 0), nullptr);
}

TEST_F(LexerTest, StringsSpanLines) {
    compile_position.line = 1;
    EXPECT_EQ(all("\"a\nb\" . 'c\nd';"),
              list({"T_TERM(LITERAL:a\nb)", "T_ADDITIVE(CONCAT)", "T_TERM(LITERAL:c\nd)", "';'"}));
    // One newline lies inside each string, so the count goes from 1 to 3.
    EXPECT_EQ(compile_position.line, 3);
    EXPECT_EQ(string_start_line, 2);
    EXPECT_EQ(string_end_line, 3);
    EXPECT_EQ(string_open_char, '\'');
}

TEST_F(LexerTest, UnterminatedStringInEvalText) {
    compile_position.line = 4;
    EXPECT_EQ(fatal_of([&] { all("$x = \"abc\n\ndef"); }), "EOF in string at test.wk line 4.\n");
    EXPECT_EQ(fatal_of([&] { all("q"); }), "EOF in string at test.wk line 4.\n");
}

TEST_F(LexerTest, HereDocumentsInEvalText) {
    compile_position.line = 1;
    // The rest of the first line is scanned after the here-document, so the tokens for . "x";
    // follow it, and the body must not be scanned a second time.
    source("print <<EOF . \"x\";\nhello $n\nEOF\nprint 2;\n");
    EXPECT_EQ(drain(), list({"T_LIST_OPERATOR(PRINT)", "T_TERM(DOUBLEQUOTE:hello $n\n)",
                             "T_ADDITIVE(CONCAT)", "T_TERM(LITERAL:x)", "';'",
                             "T_LIST_OPERATOR(PRINT)", "T_TERM(LITERAL:2)", "';'"}));
    // The text has four newlines, so the count goes from 1 to 5. The lines of the body are counted
    // once, although they are taken out of order.
    EXPECT_EQ(compile_position.line, 5);
    // Two documents begin on one line and their bodies follow in the same order. The quotes decide
    // how each is read: 'E' leaves a$b alone, "F" turns \t into a tab.
    EXPECT_EQ(all("<<'E' . <<\"F\";\na$b\nE\nc\\td\nF\n", EXPECT_TERM),
              list({"T_TERM(LITERAL:a$b\n)", "T_ADDITIVE(CONCAT)", "T_TERM(LITERAL:c\td\n)",
                    "';'"}));
    // A backslash before the terminator works like single quotes, so \n in the body stays two
    // characters.
    EXPECT_EQ(all("<<\\E;\n\\n\nE\n", EXPECT_TERM), list({"T_TERM(LITERAL:\\n\n)", "';'"}));
    // An empty terminator ends the body at the first empty line.
    EXPECT_EQ(all("<<;\none\ntwo\n\nthree;\n", EXPECT_TERM),
              list({"T_TERM(LITERAL:one\ntwo\n)", "';'", "T_NAME(three)", "';'"}));
    // The texts above have moved the line counter on, and the message must name the line of the
    // <<.
    compile_position.line = 1;
    EXPECT_EQ(fatal_of([&] { all("<<END;\nbody\n", EXPECT_TERM); }),
              "EOF in string at test.wk line 1.\n");
}

TEST_F(LexerTest, HereDocumentsInAScript) {
    // In a file the body is not yet in the buffer when << is scanned and has to be read from the
    // stream. The second semicolon at the end of the token list comes from the end of the file, as
    // in the other script tests.
    script("print <<EOF . \"x\";\nhello\nEOF\nprint `cat`;\n");
    EXPECT_EQ(drain(), list({"T_LIST_OPERATOR(PRINT)", "T_TERM(LITERAL:hello\n)",
                             "T_ADDITIVE(CONCAT)", "T_TERM(LITERAL:x)", "';'",
                             "T_LIST_OPERATOR(PRINT)", "T_TERM(BACKTICK:cat)", "';'", "';'"}));
}

TEST_F(LexerTest, AngleForms) {
    EXPECT_EQ(first("<STDIN>"), "T_TERM(READ:STDIN)");
    // Scanning <STDIN> also gives the name a file handle, so that one exists before anything is
    // opened.
    EXPECT_NE(symbol_file_handle(sym("STDIN")), nullptr);
    EXPECT_EQ(first("<$fh>"), "T_TERM(INDREAD:fh)");
    EXPECT_EQ(first("<>"), "T_TERM(READ:ARGV)");
    FileHandle *fh = symbol_file_handle(sym("ARGV"));
    ASSERT_NE(fh, nullptr);
    // An empty <> stands for the files in @ARGV. The two flags mark the handle as that one and as
    // not yet started.
    EXPECT_EQ(fh->flags & (FH_ARGV | FH_START), FH_ARGV | FH_START);
    EXPECT_NE(symbol_array(sym("ARGV")), nullptr);
    // What is neither a plain name nor a single $name between the angle brackets is taken as a
    // file name pattern.
    EXPECT_EQ(first("<*.c>"), "T_TERM(GLOB:*.c)");
    EXPECT_EQ(first("<$dir/*>"), "T_TERM(GLOB:$dir/*)");
    OpNode *n = node_of("<*.h>");
    EXPECT_NE(symbol_file_handle(n->arg[1].p.sym), nullptr);
    EXPECT_EQ(fatal_of([&] { first("<STDIN"); }), "Unterminated <> operator at test.wk line 1.\n");
}

// ---------------------------------------------------------------------------------------
// Patterns and substitutions
// Catches a wrong check string or flags, and a pattern that does not end where it should.

SearchPattern *pattern_of(OpNode *n) {
    // Operand 2 exists only if the count is at least 2, and its pointer is a pattern only if its
    // kind says so. Any other node gives null, which the tests check before they use the result.
    if (!n || n->count < 2 || (n->arg[2].kind & A_MASK) != A_SPAT) return nullptr;
    return n->arg[2].p.pat;
}

TEST_F(LexerTest, ConstantPatterns) {
    struct Case {
        const char *text;
        const char *check;
        u16 flags;
    } cases[] = {
        {"/foo/", "foo", PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL},
        {"/^foo/", "foo", PAT_CONSTANT_IS_ALL},
        {"/fo*/", "f", PAT_FLOATING_CONSTANT},
        {"/a\\.b/", "a.b", PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL},
        {"/ab?c/g", "a", PAT_FLOATING_CONSTANT | PAT_GLOBAL},
        {"?x?", "x", PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL | PAT_ONCE_ONLY},
        {"m#a|b#", nullptr, 0},
        {"/foo/i", "foo", PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL | PAT_IGNORE_CASE},
        {"/^foo/i", nullptr, PAT_IGNORE_CASE},
        {"/\\d+abc/", "abc", PAT_FLOATING_CONSTANT},
    };
    for (const Case &c : cases) {
        OpNode *n = node_of(c.text);
        ASSERT_NE(n, nullptr) << c.text;
        EXPECT_EQ(n->op, OP_MATCH) << c.text;
        // A pattern that is not bound with =~ is matched against $_.
        EXPECT_EQ(n->arg[1].p.sym, sym("_")) << c.text;
        SearchPattern *p = pattern_of(n);
        ASSERT_NE(p, nullptr) << c.text;
        EXPECT_NE(p->regex, nullptr) << c.text;
        // With no variable in it the pattern is compiled at once, so there is a regex and no
        // run-time expression. RunTimePatterns checks the reverse.
        EXPECT_EQ(p->runtime, nullptr) << c.text;
        EXPECT_EQ(p->check ? literal_text(p->check) : "<none>", c.check ? c.check : "<none>") << c.text;
        EXPECT_EQ(p->flags, c.flags) << c.text;
        if (p->check && (p->flags & PAT_FLOATING_CONSTANT)) {
            // A check text that may lie anywhere is searched for on its own, so it must have been
            // prepared for the fast search.
            EXPECT_TRUE(p->check->flags & SCALAR_FAST_SEARCH) << c.text;
        }
    }
    // The /i cases above must have set this global flag, which SetUp cleared.
    EXPECT_TRUE(case_fold_used);
    // The pattern is linked into the current package's list.
    EXPECT_EQ(main_package->patterns, pattern_of(token_value.node));
}

TEST_F(LexerTest, RunTimePatterns) {
    OpNode *n = node_of("/a$x|b/o");
    SearchPattern *p = pattern_of(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->regex, nullptr);
    ASSERT_NE(p->runtime, nullptr);
    EXPECT_EQ(operand(p->runtime->arg[1]), "DOUBLEQUOTE:a$x|b");
    // There is no check string to describe before the text is known, so only the flag for /o is
    // set.
    EXPECT_EQ(p->flags, PAT_COMPILE_ONCE);
    EXPECT_NE(symbol_lookup("x", 0), nullptr);
    // $| and $) are pattern text; a quote delimiter never interpolates.
    EXPECT_EQ(pattern_of(node_of("/a$|b/"))->runtime, nullptr);
    // Here $ stands directly before the closing parenthesis and is the end-of-text anchor, not the
    // variable $).
    EXPECT_EQ(pattern_of(node_of("/(a$)/"))->runtime, nullptr);
    EXPECT_EQ(pattern_of(node_of("m'$y'"))->runtime, nullptr);
    EXPECT_NE(pattern_of(node_of("m/@y/"))->runtime, nullptr);
}

TEST_F(LexerTest, UnterminatedPatterns) {
    // With the m written out the whole token fails; with a bare slash the caller still gets a
    // T_MATCHPAT, but without a node. s and tr fail like m, and y comes back without a node.
    EXPECT_EQ(first("m/abc"), "FAILED");
    EXPECT_EQ(first("/abc"), "T_MATCHPAT(none)");
    // A pattern ends on its own line also in eval text; scanning goes on after that line.
    EXPECT_EQ(all("/abc\n/; 1", EXPECT_TERM),
              list({"T_MATCHPAT(none)", "T_MULTIPLY(DIVIDE)", "';'", "T_TERM(LITERAL:1)"}));
    EXPECT_EQ(first("s/abc"), "FAILED");
    EXPECT_EQ(first("tr"), "FAILED");
    EXPECT_EQ(first("y"), "T_TRANSLITERATION(none)");
    // One report for each text above: m, the bare slash twice, s, tr and y. A text that gave two
    // reports, or none, would show here.
    EXPECT_EQ(syntax_error_count, 6);
    std::string r = reports();
    EXPECT_NE(r.find("Search pattern not terminated"), std::string::npos);
    EXPECT_NE(r.find("Substitution pattern not terminated"), std::string::npos);
    EXPECT_NE(r.find("Translation pattern not terminated"), std::string::npos);
    syntax_error_count = 0;
    // The search part is complete and only the replacement is missing, so the message differs from
    // the one for "s/abc".
    EXPECT_EQ(first("s{a}"), "FAILED");
    EXPECT_NE(reports().find("Substitution replacement not terminated"), std::string::npos);
}

TEST_F(LexerTest, Substitutions) {
    // PAT_CONSTANT_REPLACEMENT is set when the replacement does not refer to the match: "y" and
    // "$y" have it, "$&" and "$1" do not. \1 is rewritten to $1. A group, as in (a), costs the
    // pattern PAT_CONSTANT_IS_ALL, and ^ costs it PAT_FLOATING_CONSTANT.
    struct Case {
        const char *text;
        const char *replacement;
        u16 flags;
    } cases[] = {
        {"s/x/y/", "LITERAL:y", PAT_CONSTANT_REPLACEMENT | PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL},
        {"s/x/$y/g", "DOUBLEQUOTE:$y",
         PAT_CONSTANT_REPLACEMENT | PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL | PAT_GLOBAL},
        {"s/x/$&/", "DOUBLEQUOTE:$&", PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL},
        {"s/(a)/\\1/", "DOUBLEQUOTE:$1", PAT_FLOATING_CONSTANT},
        {"s/(a)/${1}x/", "DOUBLEQUOTE:${1}x", PAT_FLOATING_CONSTANT},
        {"s{a}{b}", "LITERAL:b", PAT_CONSTANT_REPLACEMENT | PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL},
        {"s(a)/b/", "LITERAL:b", PAT_CONSTANT_REPLACEMENT | PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL},
        {"s'a'$b'", "DOUBLEQUOTE:$b", PAT_CONSTANT_REPLACEMENT | PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL},
        {"s/^a/b/i", "LITERAL:b", PAT_CONSTANT_REPLACEMENT | PAT_IGNORE_CASE},
        {"s/a/b\nc/", "LITERAL:b\nc", PAT_CONSTANT_REPLACEMENT | PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL},
    };
    for (const Case &c : cases) {
        OpNode *n = node_of(c.text);
        ASSERT_NE(n, nullptr) << c.text;
        EXPECT_EQ(n->op, OP_SUBST) << c.text;
        // The target is an lvalue here, unlike for a plain match, because the substitution writes
        // the result back to it.
        EXPECT_EQ(n->arg[1].kind & A_MASK, A_LVAL) << c.text;
        SearchPattern *p = pattern_of(n);
        ASSERT_NE(p, nullptr) << c.text;
        ASSERT_NE(p->replacement, nullptr) << c.text;
        EXPECT_EQ(operand(p->replacement->arg[1]), c.replacement) << c.text;
        EXPECT_EQ(p->flags, c.flags) << c.text;
        EXPECT_NE(p->regex, nullptr) << c.text;
    }
    // The run-time pattern of a substitution interpolates also with quote delimiters.
    EXPECT_NE(pattern_of(node_of("s'$a'b'"))->runtime, nullptr);
}

TEST_F(LexerTest, SubstitutionWithE) {
    SearchPattern *p = pattern_of(node_of("s/(\\d+)/$1*2/e"));
    ASSERT_NE(p, nullptr);
    OpNode *r = p->replacement;
    EXPECT_EQ(r->op, OP_EVALONCE);
    // The replacement is kept as source text with its $1 untouched, since it is run as code for a
    // match instead of being interpolated.
    EXPECT_EQ(operand(r->arg[1]), "LITERAL:$1*2");
    // The result depends on the match, so it cannot be computed once and used again.
    EXPECT_FALSE(p->flags & PAT_CONSTANT_REPLACEMENT);
    // A second e evaluates the result again.
    p = pattern_of(node_of("s/x/'1+1'/ee"));
    EXPECT_EQ(p->replacement->op, OP_EVAL);
    EXPECT_EQ(p->replacement->arg[1].kind & A_MASK, A_EXPR);
    // The inner step gives the string 1+1 and the outer eval then runs that string.
    EXPECT_EQ(p->replacement->arg[1].p.node->op, OP_EVALONCE);
}

// ---------------------------------------------------------------------------------------
// Transliteration
// Catches a table with the wrong ranges, complement, deletion or squeeze.

struct Table {
    // One entry for each of the 256 byte values: -1 leaves the byte alone, -2 deletes it, and any
    // other value is its replacement. The memory belongs to the node, which stays in held_nodes
    // until the test ends.
    i16 *entries;
    // Bit 1 is the squeeze modifier s and bit 2 the deletion modifier d, so /ds gives 3. The
    // complement c is already worked into the entries and has no bit here.
    u16 modifiers;
};

TEST_F(LexerTest, TransliterationTables) {
    // Takes the table out of the node's second operand, after checking that the node is a
    // transliteration of an lvalue.
    auto table = [&](const char *text) {
        OpNode *n = node_of(text);
        EXPECT_NE(n, nullptr) << text;
        EXPECT_EQ(n->op, OP_TRANS);
        EXPECT_EQ(n->arg[1].kind & A_MASK, A_LVAL);
        EXPECT_EQ(n->arg[2].kind & A_MASK, A_NULL);
        // The operand has no text, so its length field is used to carry the modifiers.
        return Table{reinterpret_cast<i16 *>(n->arg[2].p.table), n->arg[2].length};
    };
    Table t = table("tr/a-c/A-C/");
    EXPECT_EQ(t.entries['a'], 'A');
    EXPECT_EQ(t.entries['b'], 'B');
    EXPECT_EQ(t.entries['c'], 'C');
    EXPECT_EQ(t.entries['d'], -1);
    EXPECT_EQ(t.modifiers, 0);
    // Without a replacement list a byte is mapped to itself, which counts it and changes nothing.
    // With d, as in the next table, the same bytes are deleted.
    t = table("tr/a-z//");
    EXPECT_EQ(t.entries['q'], 'q');
    EXPECT_EQ(t.entries['A'], -1);
    t = table("tr/a-z//d");
    EXPECT_EQ(t.entries['q'], -2);
    EXPECT_EQ(t.modifiers, 2);
    // A range that runs downwards holds no byte, so the whole table stays at -1.
    t = table("tr/z-a//");
    for (int c = 0; c < 256; c++) ASSERT_EQ(t.entries[c], -1) << c;
    t = table("y/abc/xy/s");
    EXPECT_EQ(t.entries['a'], 'x');
    EXPECT_EQ(t.entries['c'], 'y');  // past the end: the last replacement byte
    EXPECT_EQ(t.modifiers, 1);
    // With d the replacement list is not stretched: b has no partner and is deleted. In y/abc/xy/
    // above, c took the last byte instead.
    t = table("tr/abc/x/ds");
    EXPECT_EQ(t.entries['a'], 'x');
    EXPECT_EQ(t.entries['b'], -2);
    EXPECT_EQ(t.modifiers, 3);
    t = table("tr/aa/xy/");
    EXPECT_EQ(t.entries['a'], 'x');  // the first mapping stands
    // The complement turns the choice round: bytes a to y are left alone, and any byte outside
    // them, such as z or 0, becomes the underscore.
    t = table("tr/a-y/_/c");
    EXPECT_EQ(t.entries['a'], -1);
    EXPECT_EQ(t.entries['z'], '_');
    EXPECT_EQ(t.entries[0], '_');
    // Octal 177 is 127, so the complement is the upper half of the byte values: 0x41 is untouched
    // and 0x80 is deleted.
    t = table("tr/\\0-\\177//cd");
    EXPECT_EQ(t.entries[0x41], -1);
    EXPECT_EQ(t.entries[0x80], -2);
    t = table("tr/a-b//c");
    EXPECT_EQ(t.entries['z'], 'z');  // complement with no replacement: own value
    // The backslash makes the minus an ordinary byte, so the list is a, -, z and the minus takes
    // the second replacement. As a range it would have included m.
    t = table("tr[a\\-z][123]");
    EXPECT_EQ(t.entries['-'], '2');
    EXPECT_EQ(t.entries['m'], -1);
    // A minus at either end is an ordinary byte. The search list is - a b - and the replacement
    // expands to 1 2 3 4; the second minus would get 4, but the first mapping stands, so it keeps
    // 1.
    t = table("tr/-ab-/12-4/");
    EXPECT_EQ(t.entries['-'], '1');
    EXPECT_EQ(t.entries['a'], '2');
    EXPECT_EQ(t.entries['b'], '3');
    t = table("tr/\\x41\\n/ab/");
    EXPECT_EQ(t.entries['A'], 'a');
    EXPECT_EQ(t.entries['\n'], 'b');
    // Both lists are expanded before they are paired: y is the fifth byte of a b c x y z and gets
    // the fifth of A B C X Y Z.
    t = table("tr/a-cx-z/A-CX-Z/");
    EXPECT_EQ(t.entries['y'], 'Y');
    t = table("tr/\\000-\\377/x/");
    for (int c = 0; c < 256; c++) ASSERT_EQ(t.entries[c], 'x') << c;
}

// ---------------------------------------------------------------------------------------
// Formats
// Catches format fields of the wrong kind or width, and values not split from their line.

std::vector<std::string> pieces(FormatLine *f) {
    // Writes each piece of a format as one string: the literal text before the field, then kind,
    // width, decimals and flags. The piece that carries the values line also shows it, with its
    // line number after the @.
    std::vector<std::string> out;
    for (; f; f = f->next) {
        char buf[160];
        snprintf(buf, sizeof buf, "'%s' k%d w%d d%d f%d", f->literal ? f->literal : "", f->kind,
                 f->width, f->decimals, f->flags);
        std::string s = buf;
        if (f->values_text) s += " values=" + literal_text(f->values_text) + "@" + std::to_string(f->line);
        out.push_back(s);
    }
    return out;
}

TEST_F(LexerTest, FormatBodies) {
    compile_position.line = 1;
    source("format STDOUT =\n@<<< @>>> @|||\n$a $b $c\n@##.## ^<<<...\n$n, $t\n# a comment\n"
           "~~^<<< end\n$t\nplain text\n.\n1;\n");
    EXPECT_EQ(describe(next()), "T_FORMAT");
    // The two tokens passed over are the name and the '='.
    next();
    next();
    ASSERT_EQ(describe(next()), "T_FORMLINES");
    // A width counts the field's first character too: "@<<<" is 4 wide, and "@##.##" is 6 wide
    // with 2 decimals. Trailing dots count as well, so "^<<<..." is 7. The tildes come out as
    // blanks of the same number, and $$ closes each list of values.
    EXPECT_EQ(pieces(token_value.form),
              list({"'' k1 w4 d0 f0 values=($a,$b,$c,$$);@3", "' ' k2 w4 d0 f0", "' ' k3 w4 d0 f0",
                    "'\n' k0 w0 d0 f0", "'' k5 w6 d2 f16 values=($n, $t,$$);@5",
                    "' ' k1 w7 d0 f5", "'\n' k0 w0 d0 f0", "'  ' k1 w4 d0 f1 values=($t,$$);@8",
                    "' end\n' k0 w0 d0 f10", "'plain text\n' k0 w0 d0 f0"}));
    EXPECT_EQ(drain(), list({"T_TERM(LITERAL:1)", "';'"}));
    // The text has eleven newlines, so the count goes from 1 to 12; the body, its comment line and
    // the final dot are all counted.
    EXPECT_EQ(compile_position.line, 12);
    EXPECT_EQ(syntax_error_count, 0);
}

TEST_F(LexerTest, FormatFieldsOfEveryKind) {
    source("format =\n@* @ @#.# @. ^... ~ x\n$a $b $c $d $e\n.\n");
    next();
    next();
    ASSERT_EQ(describe(next()), "T_FORMLINES");
    // The kinds without a run of fill characters: "@*" is kind 4, a lone "@" is a field of width
    // 1, and "@." is numeric with no decimals. The single tilde becomes a blank, which makes the
    // last literal three blanks and x.
    EXPECT_EQ(pieces(token_value.form),
              list({"'' k4 w1 d0 f0 values=($a,$b,$c,$d,$e,$$);@3", "'' k1 w1 d0 f0",
                    "' ' k5 w4 d1 f16", "' ' k5 w2 d0 f16", "' ' k1 w4 d0 f5",
                    "'   x\n' k0 w0 d0 f2"}));
}

TEST_F(LexerTest, FormatValuesAreSeparatedAutomatically) {
    source("format =\n@< @< @< @<\n$a \"b c\" 'd'$e\n.\n");
    next();
    next();
    next();
    // Commas are put between values that have none, also where they touch, as 'd'$e do. The blank
    // inside "b c" does not split the string.
    EXPECT_EQ(literal_text(token_value.form->values_text), "($a,\"b c\",'d',$e,$$);");
    // The package in force at the format travels with the text, since the values are compiled
    // later, when another package may be current.
    EXPECT_EQ(token_value.form->values_text->value.pointer, (void *)main_package);
    source("format =\n@< @<\n  $a;$b junk\n.\n");
    next();
    next();
    next();
    // One report for the line, however many characters are wrong.
    EXPECT_EQ(literal_text(token_value.form->values_text), "($a,$b,$$);");
    EXPECT_EQ(syntax_error_count, 1);
    EXPECT_NE(reports().find("Please use commas to separate fields"), std::string::npos);
}

TEST_F(LexerTest, FormatErrors) {
    // The picture has a field, but the dot comes where its values should stand.
    source("format =\n@<<\n.\n1;\n");
    next();
    next();
    EXPECT_EQ(describe(next()), "T_FORMLINES");
    EXPECT_NE(reports().find("Missing values line"), std::string::npos);
    // After the report scanning goes on behind the dot, so the next statement is still read.
    EXPECT_EQ(drain(), list({"T_TERM(LITERAL:1)", "';'"}));
    syntax_error_count = 0;
    source("format =\ntext\n");
    next();
    next();
    EXPECT_EQ(describe(next()), "T_FORMLINES");
    // The lines read before the end of the text are kept, although no dot ended the body.
    EXPECT_EQ(pieces(token_value.form), list({"'text\n' k0 w0 d0 f0"}));
    EXPECT_NE(reports().find("Format not terminated"), std::string::npos);
    EXPECT_EQ(drain(), list({}));
}

TEST_F(LexerTest, FormatInAScript) {
    // The body is fetched line by line from the stream here, and scanning must resume with the
    // line after the dot.
    script("format F =\n@>>\n$x\n.\nprint 1;\n");
    EXPECT_EQ(drain(), list({"T_FORMAT", "T_NAME(F)", "'='", "T_FORMLINES",
                             "T_LIST_OPERATOR(PRINT)", "T_TERM(LITERAL:1)", "';'", "';'"}));
    EXPECT_EQ(syntax_error_count, 0);
}

// ---------------------------------------------------------------------------------------
// Script files: wrapping, #!, __END__, Ctrl-Z, line directives
// Catches the -n/-p wrapping, the #! rules or the end markers applied on the wrong line.

TEST_F(LexerTest, LoopWrapping) {
    script("print;\n");
    // Set after script() and before the first token, because the wrapping text is put in front of
    // the script when its first line is read.
    first_line_pending = true;
    print_loop_mode = true;
    line_end_mode = true;
    autosplit_mode = true;
    std::vector<std::string> toks = drain();
    // The script is only "print;". Line end mode adds the chop, autosplit mode the assignment to
    // @F, and print loop mode the continue block with its own print.
    std::vector<std::string> expected = {
        "T_LABEL(line)", "T_WHILE", "'('", "T_TERM(READ:ARGV)", "')'", "'{'",
        "T_MODIFY_OP(CHOP)", "';'", "T_ARRAYVAR(F)", "'='", "T_SPLIT", "'('",
        "T_TERM(LITERAL: )", "')'", "';'", "T_LIST_OPERATOR(PRINT)", "';'", "';'", "';'",
        "'}'", "T_CONTINUE", "'{'", "T_LIST_OPERATOR(PRINT)", "';'", "';'", "'}'"};
    EXPECT_EQ(toks, expected);
    // The closing text is added at the end of the file. The modes must then be off, or the end
    // would be supplied again and again.
    EXPECT_FALSE(loop_mode || print_loop_mode);
    EXPECT_FALSE(first_line_pending);
}

TEST_F(LexerTest, FirstLineRules) {
    script("#!/usr/bin/wick -w\nprint 1;\n");
    EXPECT_EQ(drain(), list({"T_LIST_OPERATOR(PRINT)", "T_TERM(LITERAL:1)", "';'", "';'"}));
    // Blanks and a colon at the very start of a script are skipped, and the rest of that line is
    // lexed as usual.
    script("  : print 2;\n");
    EXPECT_EQ(drain(), list({"T_LIST_OPERATOR(PRINT)", "T_TERM(LITERAL:2)", "';'", "';'"}));
    EXPECT_EQ(compile_position.line, 2);  // the line counter has passed the end
}

// A #! line naming another interpreter runs it with the first word after its name and
// all of this program's arguments, when this program's name says it is wick.
TEST_F(LexerTest, ForeignInterpreterLine) {
    char *argv_wick[] = {(char *)"/opt/bin/wick", (char *)"s.wk", (char *)"a1", nullptr};
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Buffered output must be written before the fork, or parent and child would both hold it and
    // could write it twice.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The interpreter started by the lexer inherits descriptor 1, so what it prints arrives in
        // the pipe.
        dup2(fds[1], 1);
        program_argc = 3;
        program_argv = argv_wick;
        script_for_child("#!/bin/echo hello there\nprint 1;\n");
        // Scanning the first token reads the #! line and replaces the child by that interpreter,
        // so this call is not expected to return.
        next();
        _exit(9);  // the exec failed
    }
    // The parent's copy of the writing end has to go, or the read below would wait for ever if the
    // child wrote nothing.
    close(fds[1]);
    // Zeroed and read with one byte less than its size, so the text always ends in a NUL.
    char out[200] = {};
    ssize_t n = read(fds[0], out, sizeof out - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_GT(n, 0);
    // Echo prints its arguments: "hello" is the first word after its name, "there" is dropped, and
    // the script and its argument follow from this program's argument list.
    EXPECT_EQ(std::string(out), "hello s.wk a1\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Under another name the line is a comment.
    char *argv_other[] = {(char *)"/opt/bin/interp", nullptr};
    program_argc = 1;
    program_argv = argv_other;
    script("#!/bin/echo hello\nprint 1;\n");
    EXPECT_EQ(drain(), list({"T_LIST_OPERATOR(PRINT)", "T_TERM(LITERAL:1)", "';'", "';'"}));
    // The list is a local array, so the global pointer must not outlive this test.
    program_argc = 0;
    program_argv = nullptr;
}

TEST_F(LexerTest, OtherWrappings) {
    script("1;\n");
    // The plain loop of -n has the same head as in LoopWrapping but no continue block.
    first_line_pending = true;
    loop_mode = true;
    EXPECT_EQ(drain(), list({"T_LABEL(line)", "T_WHILE", "'('", "T_TERM(READ:ARGV)", "')'", "'{'",
                             "T_TERM(LITERAL:1)", "';'", "';'", "';'", "'}'"}));
    // Under the debugger the text of this variable is placed before the script. Without the
    // variable, as further below, a require of wickdb.wk takes its place.
    setenv("WICKDB", "$db = 1", 1);
    script("2;\n");
    first_line_pending = true;
    debugger_enabled = true;
    EXPECT_EQ(drain(), list({"T_SCALARVAR(db)", "'='", "T_TERM(LITERAL:1)", "';'",
                             "T_TERM(LITERAL:2)", "';'", "';'"}));
    unsetenv("WICKDB");
    script("3;\n");
    first_line_pending = true;
    EXPECT_EQ(drain(), list({"T_NAMED_UNARY(REQUIRE)", "T_TERM(LITERAL:wickdb.wk)", "';'",
                             "T_TERM(LITERAL:3)", "';'", "';'"}));
    debugger_enabled = false;
}

TEST_F(LexerTest, EndMarkerHandsTheRestToData) {
    // Makes the name exist before the script is scanned, as a script that mentions DATA would.
    sym("DATA");
    script("print 1;\n__END__\nline a\nline b\n");
    EXPECT_EQ(drain(), list({"T_LIST_OPERATOR(PRINT)", "T_TERM(LITERAL:1)", "';'", "';'"}));
    FileHandle *fh = symbol_file_handle(sym("DATA"));
    ASSERT_NE(fh, nullptr);
    ASSERT_NE(fh->input, nullptr);
    EXPECT_EQ(fh->type, '<');
    // The stream has moved to the DATA handle. If both still held it, TearDown would close it and
    // so would the lines below.
    EXPECT_EQ(script_stream, nullptr);
    Scalar *line = scalar_new(0);
    // Reading starts with the line after __END__, so the lexer must not have taken more than the
    // marker's own line from the stream.
    ASSERT_NE(scalar_read_line(line, fh->input, 0), nullptr);
    EXPECT_EQ(literal_text(line), "line a\n");
    scalar_free(line);
    // The handle owns the stream now and TearDown does not look at it, so the test closes it.
    stream_close(fh->input);
    fh->input = nullptr;
}

TEST_F(LexerTest, ControlZEndsTheScript) {
    // Octal 032 is the Ctrl-Z byte. The statement after it stands on the same line and must not be
    // lexed.
    script("print 1;\032print 2;\n");
    EXPECT_EQ(drain(), list({"T_LIST_OPERATOR(PRINT)", "T_TERM(LITERAL:1)", "';'", "';'"}));
    EXPECT_EQ(script_stream, nullptr);
}

TEST_F(LexerTest, LineDirectivesUnderPreprocessing) {
    preprocess_mode = true;
    // The preprocessor reads the script from its standard input and calls it "<stdin>", so the
    // lexer has to put this path in that name's place.
    script_path = copy_string("orig.wk");
    script("# 1 \"<stdin>\"\n# 10 \"inc.h\" 1\n$a;\n# 3 \"<stdin>\" 2\n$b;\n#   comment\n");
    EXPECT_EQ(describe(next()), "T_SCALARVAR(a)");
    EXPECT_EQ(compile_position.line, 10);
    EXPECT_EQ(literal_text(symbol_value(compile_position.file)), "inc.h");
    // Passes over the semicolon after $a.
    next();
    EXPECT_EQ(describe(next()), "T_SCALARVAR(b)");
    EXPECT_EQ(compile_position.line, 3);
    EXPECT_EQ(literal_text(symbol_value(compile_position.file)), "orig.wk");
    preprocess_mode = false;
}

TEST_F(LexerTest, ScriptLinesAreCountedAndCopiedForTheDebugger) {
    debugger_enabled = true;
    // A name of its own, so that the array of lines found below can hold only what this script
    // stored.
    compile_position.file = symbol_for_file("debugged.wk");
    script("$a;\n\n$b;\n");
    drain();
    Array *lines = symbol_array(compile_position.file);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(literal_text(array_fetch(lines, 1, false)), "$a;\n");
    // Lines are stored under their line number, so the empty second line keeps its place and $b is
    // found at 3.
    EXPECT_EQ(literal_text(array_fetch(lines, 3, false)), "$b;\n");
    debugger_enabled = false;
}

// ---------------------------------------------------------------------------------------
// Warnings
// Catches a warning given where it should not be, or missed where it should.

TEST_F(LexerTest, AmbiguityWarnings) {
    // After a word that may take an argument, these characters can begin a term or be an operator.
    // A minus that stands apart from the word and touches the digit gives no warning; "sin - 1"
    // and "sin-1" do.
    struct Case {
        const char *text;
        bool warns;
    } cases[] = {
        {"sin -1", false}, {"sin - 1", true}, {"sin-1", true}, {"sin /x/", true},
        {"sin .5", false}, {"sin *x", true},  {"sin %h", false}, {"sin <FH>", false},
        {"sin <FH x", true}, {"sin(1)", false}, {"$x -1", false},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        fatal_of([&] { all(c.text, EXPECT_TERM); });  // "<FH x" ends in a message
        std::string err = testing::internal::GetCapturedStderr();
        // Searches for the start of the warning only, since other messages may be written to the
        // same stream.
        EXPECT_EQ(err.find("Warning: Use of \"sin") != std::string::npos,
                  c.warns)
            << c.text << ": " << err;
    }
}

TEST_F(LexerTest, OtherWarnings) {
    testing::internal::CaptureStderr();
    // These two messages come while warnings_enabled is still false, as SetUp leaves it. The one
    // about print (...) is checked with the flag on.
    all("\\ \001 1");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Spurious backslash ignored at test.wk line 1.\n"), std::string::npos);
    EXPECT_NE(err.find("Unrecognized character \\001 ignored at test.wk line 1.\n"),
              std::string::npos);
    warnings_enabled = true;
    testing::internal::CaptureStderr();
    all("print (1), 2;");
    all("print (1);");
    err = testing::internal::GetCapturedStderr();
    // Comparing the whole output shows that exactly one of the two texts above is warned about.
    EXPECT_EQ(err, "print (...) interpreted as function at test.wk line 1.\n");
}

// ---------------------------------------------------------------------------------------
// Interpolation
// Catches a variable left in the text, a case escape misapplied, a pattern's $ taken as a name.

class InterpTest : public LexerTest {
protected:
    // Compiles a string body and describes template and list text.
    std::string compile(const char *body) {
        // interp_compile rewrites the text of this Scalar into a template and hangs the list of
        // values on its pointer. In the template $a takes the next value, $b puts in the byte
        // after it as it stands, and $c is a case escape.
        Scalar *s = scalar_make(body, 0);
        try {
            interp_compile(s);
        } catch (Unwind &) {
            // The Scalar belongs to this function, so it is freed before the error goes on to
            // fatal_of.
            scalar_free(s);
            throw;
        }
        std::string t(s->text, s->length);
        // The pointer is null when the text holds no variable; the description then has no count
        // of values.
        OpNode *list = static_cast<OpNode *>(s->value.pointer);
        std::string d = t;
        if (list) d += " | " + std::to_string(list->count) + " values";
        scalar_free(s);
        return d;
    }
    std::string run(const char *body) {
        // Goes the whole way, from the string body to the finished text, where compile stops at
        // the template.
        Scalar *s = scalar_make(body, 0);
        Scalar *d = scalar_new(0);
        interp_run(d, s, 0);
        std::string out = literal_text(d);
        scalar_free(d);
        scalar_free(s);
        return out;
    }
};

TEST_F(InterpTest, Templates) {
    // There is no array b yet, so [1] is ordinary text after $b. Once the array exists the same
    // body takes the subscript into the variable, and the template has only $a.
    EXPECT_EQ(compile("a$b[1]c"), "a$a[1]c | 1 values");
    symbol_add_array(sym("b"));
    EXPECT_EQ(compile("a$b[1]c"), "a$ac | 1 values");
    EXPECT_EQ(compile("a$b[$i{'x]'}]c"), "a$ac | 1 values");
    EXPECT_EQ(compile("@x and @b"), "@x and $a | 1 values");
    EXPECT_EQ(compile("${b}[1]"), "$a[1] | 1 values");
    EXPECT_EQ(compile("\\$x \\@b \\\\"), "$b$x $b@b $b\\");
    // The doubled case escapes keep their order, and the closing $cE is added because \L was still
    // open at the end.
    EXPECT_EQ(compile("\\u\\LHELLO"), "$cu$cLHELLO$cE");
    EXPECT_EQ(compile("cost: $"), "cost: $");
    EXPECT_EQ(compile("$#b $#{b}"), "$a $a{b} | 2 values");  // $# and the text {b}
    EXPECT_EQ(compile("$^T$1"), "$a$a | 2 values");
    EXPECT_EQ(fatal_of([&] { compile("$b['x]"); }),
              "Unterminated string at test.wk line 1.\n");
    // A subscript running to the very end is left to the parser.
    EXPECT_EQ(fatal_of([&] { compile("$b[1"); }),
              "Invalid component in string or format at test.wk line 1.\n");
}

TEST_F(InterpTest, CaseEscapes) {
    EXPECT_EQ(run("\\u\\LHELLO world"), "Hello world");
    EXPECT_EQ(run("\\Uab\\Ecd"), "ABcd");
    EXPECT_EQ(run("x\\lYZ"), "xyZ");
    EXPECT_EQ(run("\\LAB\\uCD"), "abCd");  // \L lasts until \E
    EXPECT_EQ(run("\\$x\\@x"), "$x@x");
    EXPECT_EQ(run("end $"), "end $");
}

TEST_F(InterpTest, ValuesAreInserted) {
    scalar_set_text(symbol_value(sym("x")), "XY", 2);
    Array *a = symbol_array(symbol_add_array(sym("arr")));
    array_push(a, scalar_make("1", 0));
    array_push(a, scalar_make("2", 0));
    // The elements of an array in a string are joined with the value of $", here a minus, so 1 and
    // 2 give "1-2".
    scalar_set_text(symbol_value(sym("\"")), "-", 1);
    EXPECT_EQ(run("<$x>"), "<XY>");
    EXPECT_EQ(run("[@arr]"), "[1-2]");
    EXPECT_EQ(run("\\L$x\\E$x"), "xyXY");
    EXPECT_EQ(run("$arr[1]$arr[0]"), "21");
    // The array has two elements, so its last index is 1.
    EXPECT_EQ(run("$#arr"), "1");
}

TEST_F(InterpTest, PatternModeHeuristics) {
    // With a scalar, an array and a hash all named x, the brackets can be a subscript or part of
    // the pattern, so the weighing of their contents has to decide.
    symbol_add_array(sym("x"));
    symbol_add_hash(sym("x"));
    sym("i");
    // Switches pattern mode on and names the characters before which a $ is pattern text; "a$|b$)"
    // below uses both.
    pattern_mode = "|)";
    struct Case {
        const char *body, *tmpl;
    } cases[] = {
        {"$x[a-z]", "$a[a-z]"},   // 2 + 30 + 30
        {"$x[abc]", "$a[abc]"},   // the letters lex as one bare word
        {"$x[1]", "$a"},          // 2 - 100
        {"$x[$i]", "$a"},         // 2 - 3 - 100
        {"$x[$nosuch]", "$a"},    // 2 - 3 - 10
        {"$x[^a]", "$a[^a]"},     // 152
        {"$x[time]", "$a"},       // a keyword: - 150
        {"$x{2,3}", "$a{2,3}"},   // a repetition count
        {"$x{12}", "$a{12}"},
        {"$x{12,3}", "$a"},       // a subscript
        {"$x[\\d]", "$a[\\d]"},
        {"a$|b$)", "a$b$|b$b$)"},
        {"\\.\\$\\@", "\\.\\$b$$b@"},
    };
    for (const Case &c : cases) {
        std::string message = fatal_of([&] {
            // Only the beginning is compared, because compile adds the number of values. The
            // entries whose template is just "$a" are thus weaker checks, and the line after the
            // loop compares one of them whole.
            EXPECT_EQ(compile(c.body).substr(0, strlen(c.tmpl)), c.tmpl) << c.body;
        });
        EXPECT_EQ(message, "") << c.body;
    }
    EXPECT_EQ(compile("$x[1]"), "$a | 1 values");
    // The heuristic's lexer run leaves no trace, also when its scan fails.
    i32 depth = save_stack->fill;
    EXPECT_EQ(compile("$x[^sub foo]"), "$a[^sub foo] | 1 values");
    // The contents hold the word sub, whose scan changes the subroutine name and uses the save
    // stack. Both must be put back, since this was only a trial.
    EXPECT_EQ(literal_text(subroutine_name), "main");
    EXPECT_EQ(save_stack->fill, depth);
    EXPECT_EQ(compile("$x[^qq]"), "$a[^qq] | 1 values");
    // The quote in the trial has no end. Its error must not reach $@, where it would look like an
    // error in the program.
    EXPECT_EQ(reports(), "");
    pattern_mode = "";
}

// ---------------------------------------------------------------------------------------
// Arbitrary bytes end in tokens or messages
// Catches a scanner that reads past its text, loops in place or dies on a signal.

// Held whole in the buffer (as eval text is), any text either reaches the end of input
// within a bounded number of tokens or stops with a fatal message; on the way every token
// lies inside the text, starts where the scan has got to or later, and the scan never
// moves back. Catches a scanner that reads past the text's end, loops in place, or
// rescans what it has handed out.
TEST_F(LexerTest, ArbitraryBytesEndAtTheEndOfInputOrInAMessage) {
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    // Mostly bytes with a meaning to the lexer, so that random texts open quotes, patterns and
    // formats. It contains a NUL, so its size is taken with sizeof, less the final NUL, and not
    // with strlen.
    const char alphabet[] = "$@%&*<>/?{}()[]'\"`\\#\n -+.=!~^|:;,0123456789xqsmytrabcEOF_\0\032"
                            "\250\375";
    int ended = 0, stopped = 0;
    for (int round = 0; round < 3000; round++) {
        std::string text;
        int n = (int)(random() % 60);
        for (int i = 0; i < n; i++) {
            // One byte in four is drawn from all 256 values, which brings in control and high
            // bytes.
            if (random() % 4 == 0) text += (char)(random() % 256);
            else text += alphabet[random() % (sizeof alphabet - 1)];
        }
        int state = (int)(random() % 3);
        std::string shown = testing::PrintToString(text) + " state " + std::to_string(state);
        bool at_end = false;
        std::string message = fatal_of([&] {
            // Random texts cause many warnings. They are caught and dropped so that they do not
            // bury a real failure.
            testing::internal::CaptureStderr();
            try {
                source(text, state);
                const char *begin = line_buffer->text;
                const char *scanned = begin;
                // Every byte is at most a token or two (a term and its implied
                // parenthesis or semicolon), so the bound leaves room to spare.
                for (int i = 0; i < 4 * n + 8 && !at_end; i++) {
                    int t = next();
                    // The positions below are compared with begin, which makes sense only while
                    // the text stays at the same address.
                    ASSERT_EQ(line_buffer->text, begin) << shown;
                    const char *end = begin + line_buffer->length;
                    ASSERT_LE(line_end, end) << shown;
                    ASSERT_LE(scan_pos, line_end) << shown << " token " << i;
                    // The end of the script empties the text; the scan starts over on it.
                    if (line_end == begin) scanned = begin;
                    if (t != 0) {
                        // The token must start at or after the point where the last scan stopped,
                        // or bytes already handed out would be read again.
                        ASSERT_GE(token_start, scanned) << shown << " token " << i;
                        ASSERT_LE(token_start, scan_pos) << shown << " token " << i;
                    }
                    scanned = scan_pos;
                    at_end = t == 0;
                }
            } catch (...) {
                // The capture has to end before the Unwind goes on, because the next round starts
                // a new one.
                testing::internal::GetCapturedStderr();
                throw;
            }
            testing::internal::GetCapturedStderr();
        });
        // A failed ASSERT leaves only the lambda, so the test function has to look for it and stop
        // here.
        if (HasFatalFailure()) return;
        if (message.empty()) {
            EXPECT_TRUE(at_end) << shown << ": no end of input and no message";
            ended++;
        } else {
            EXPECT_FALSE(at_end) << shown << ": a message after the end of input";
            stopped++;
        }
        // Errors that were only reported are still counted and kept in $@, so both are reset
        // before the next text.
        syntax_error_count = 0;
        scalar_set_text(symbol_value(sym("@")), "", 0);
    }
    // The texts must reach both endings, or the checks above were never made on one.
    EXPECT_GT(ended, 100);
    EXPECT_GT(stopped, 100);
}

// Lexes a script file in a child process. The child tells through a pipe whether the
// token stream reached the end of input; a fatal message ends it with a status instead.
// Returns what went wrong: a signal, a stream that never ends, or a status 0 without an
// end of input ("" when none).
std::string lex_in_child(LexerTest *t, const std::string &text) {
    // The child's answer is one byte: E for the end of input, L when the bound was reached first.
    // Nothing arrives if a message or a signal ended the child.
    int report[2];
    if (pipe(report) != 0) return "no pipe";
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        int null_fd = open("/dev/null", O_WRONLY);
        // Sends the child's messages away, as most of these texts are meant to fail.
        dup2(null_fd, 2);
        // script() sets the eval depth to 0, so a fatal error ends this child and does not unwind
        // into the test code it shares with the parent.
        t->script_for_child(text);
        // A text of n bytes is at most a few tokens per byte, and the wrapping and the
        // end of the file add a few more.
        int bound = 4 * (int)text.size() + 16, i = 0;
        while (i < bound && lex_token() != 0) i++;
        char c = i < bound ? 'E' : 'L';
        if (write(report[1], &c, 1) != 1) _exit(3);
        _exit(0);
    }
    // With the writing end closed here, the read returns 0 once the child is gone, even if it
    // wrote nothing.
    close(report[1]);
    char c = 0;
    ssize_t got = read(report[0], &c, 1);
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Order matters: the exit status has a meaning only after a normal exit, and a missing byte is
    // a fault only if the child also claims success.
    if (!WIFEXITED(status)) return "ended by a signal";
    if (got == 1 && c == 'L') return "no end of input";
    if (got != 1 && WEXITSTATUS(status) == 0) return "status 0 without an end of input";
    return "";
}

TEST_F(LexerTest, UnterminatedConstructsAtTheEndOfAScript) {
    // Each text breaks off inside a construct or right after the character that begins one.
    const char *texts[] = {"print \"abc", "$x = <<EOF;\nabc\n", "s/a/b", "tr/a/", "format =\n@<<\n",
                           "$x{", "print <STDIN", "qq", "${", "m", "s{a}", "tr[a]", "print <<\"E",
                           "format =\n@<< @<<\n", "$", "@", "%", "&", "\\", "sub", "sort",
                           "\"\\", "<<", "y/a"};
    for (const char *t : texts) EXPECT_EQ(lex_in_child(this, t), "") << t;
}

// Script files read line by line: every text reaches the end of input or stops with a
// message. Catches a crash and a line scan that never advances.
TEST_F(LexerTest, ArbitraryScriptFilesEndAtTheEndOfInputOrInAMessage) {
    std::mt19937 random(777);
    const char alphabet[] = "$@%&*<>/?{}()[]'\"`\\#\n -+.=!~^|:;,019xqsmytrEOF_format\0\032\250";
    // Far fewer rounds than for texts in the buffer, as each one writes a file and forks a
    // process.
    for (int round = 0; round < 150; round++) {
        std::string text;
        int n = (int)(random() % 80);
        for (int i = 0; i < n; i++) {
            if (random() % 5 == 0) text += (char)(random() % 256);
            else text += alphabet[random() % (sizeof alphabet - 1)];
        }
        ASSERT_EQ(lex_in_child(this, text), "") << testing::PrintToString(text);
    }
}

// A nested compilation puts back the whole compile state in one restore: the text and
// positions, the compile position, the error count and a subroutine's first line. Catches
// a field the record forgets.
TEST_F(LexerTest, CompileStateComesBackWholeAfterANestedCompilation) {
    scalar_set_text(line_buffer, "print 1;", 0);
    lex_point_at_buffer();
    // Six bytes in, just before the 1, so that a restored position differs from the start of the
    // text.
    scan_pos = line_buffer->text + 6;
    Scalar *outer = line_buffer;
    Symbol *file = compile_position.file;
    compile_position.line = 7;
    syntax_error_count = 2;
    subroutine_line = 5;
    expect = EXPECT_OPERATOR;
    CompileState saved;
    compile_state_save(&saved);
    // Saving must install another buffer, or the inner text would overwrite the outer one that
    // scan_pos points into.
    EXPECT_NE(line_buffer, outer);
    EXPECT_EQ(line_buffer->length, 0u);
    EXPECT_EQ(syntax_error_count, 0);
    scalar_set_text(line_buffer, "x", 1);
    lex_point_at_buffer();
    compile_position.file = symbol_for_file("inner.wk");
    compile_position.line = 40;
    // From here on each field gets a value unlike its outer one, so that a field left out of the
    // restore shows up below.
    syntax_error_count = 3;
    subroutine_line = 30;
    expect = EXPECT_TERM;
    compile_state_restore(&saved);
    EXPECT_EQ(line_buffer, outer);
    // Holds only if the outer buffer came back with its bytes unmoved.
    EXPECT_EQ(scan_pos, outer->text + 6);
    EXPECT_EQ(compile_position.file, file);
    EXPECT_EQ(compile_position.line, 7);
    EXPECT_EQ(syntax_error_count, 2);
    EXPECT_EQ(subroutine_line, 5);
    EXPECT_EQ(expect, EXPECT_OPERATOR);
    // SetUp does not set this field itself, so it is put back for the tests that follow.
    subroutine_line = 0;
}

}  // namespace
