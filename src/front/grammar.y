/* The grammar of wick and its actions: an LALR(1) parser that pulls tokens from lex_token
   and builds Commands and OpNodes through the construction operations.
   Invariants: the rule order decides the reduce/reduce conflicts (the handle or name
   reading of a word comes before word_term, which must stay the last rule); actions that
   set `expect` rely on their state reducing before the next token is read; parse keeps no
   state between calls, so it may run again once it has returned. */

%code requires {
#include "front/construct.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "front/tokens.h"
}

%code top {
#include <cstring>


/* The stacks start at 200 entries and may grow once, to 300; the grown pair is taken from
   the machine stack, so the parser itself allocates nothing from the heap. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 300
#define YYSTACK_USE_ALLOCA 1
}

%code {
static int yylex();
static void yyerror(const char *message);

static OpNode *name_item(char *word);
static OpNode *hash_name_item(char *word);
static OpNode *array_name_item(char *word);
static u16 call_op();
static OpNode *call_node(OpNode *callee, OpNode *args, bool with_do);
static Command *foreach_loop(char *label, int line, Symbol *var, OpNode *list,
                             CommandPair pair);
static void declare_package(char *name);
static void declare_format(char *name, FormatLine *lines);
static OpNode *default_split_pattern();
static OpNode *constant_one();
static OpNode *file_test(u16 op, u16 policy, OpNode *operand);
static OpNode *index_search_table(OpNode *node);
static OpNode *repeat_node(OpNode *left, OpNode *right);
static OpNode *assign_node(OpNode *left, OpNode *right);
static OpNode *word_literal(char *word);
static OpNode *list_call(int op, OpNode *handle, OpNode *list);
static void free_list(Command *c);
static i32 save_depth() { return save_stack->fill; }

/* Where the running parse keeps its stacks: the addresses of yyparse's own bottom and
   top pointers, so that a fatal error leaving the parse from the lexer or from the error
   report can free what the stacks hold (the parser's cleanup does not run when an error
   unwinds through it). Null outside a parse. */
struct ParseStacks {
    void *states, *states_top, *values, *values_top;
};
static ParseStacks *running_stacks;
}

%initial-action {
    static ParseStacks stacks;
    stacks = ParseStacks{&yyss, &yyssp, &yyvs, &yyvsp};
    running_stacks = &stacks;
}

%define api.value.type {TokenValue}
/* The generated token names get a prefix so that they do not clash with TokenKind. */
%define api.token.prefix {GRAMMAR_}
%define parse.error simple
/* Bison reports 39 shift/reduce conflicts, each meant to shift (a term, subscript or
   argument list goes on), and 80 reduce/reduce conflicts in five states: the word after a
   list operator (also inside parentheses), after a file test and in a handle position,
   read as the handle or name by the earlier rule. (%expect cannot state reduce/reduce
   counts for this parser type.) */

%token <text> T_NAME 258 T_LABEL 259
%token T_OPEN 261 T_SELECT 262
%token <number> T_LOOPCTL 263 T_RANGE 264
%token T_USING 265 T_FORMAT 266 T_DO 267 T_SHIFT 268
%token <number> T_PUSH 269
%token T_POP 270
%token <number> T_MODIFY_OP 271 T_WHILE 272 T_UNTIL 273 T_IF 274 T_UNLESS 275
%token T_ELSE 276
%token <number> T_ELSIF 277
%token T_CONTINUE 278 T_SPLIT 279
%token <number> T_SPRINTF 280 T_FOR 281
%token <number> T_IO_H 282 T_IO_HL 283 T_IO_HVL 284 T_IO_HVVL 285 T_IO_HH 286
%token <number> T_IO_HHVVL 287 T_OP_NOARGS 288 T_OP_OPTARG 289 T_OP_VL 290 T_OP_VV 291
%token <number> T_OP_VVL 292 T_OP_VVVL 293 T_OP_VVVVL 294 T_OP_HASH 295 T_OP_HASH_VL 296
%token <number> T_OP_V_LIST 297 T_SUB 298 T_FILE_TEST_OP 299
%token T_LOCAL 300 T_DELETE 301
%token <number> T_COMPARE 302 T_EQUALITY 303 T_MULTIPLY 304 T_ADDITIVE 305
%token T_PACKAGE 306 T_AMPERSAND 307
%token <form> T_FORMLINES 308
%token <sym> T_SCALARVAR 309 T_LAST_INDEX 310 T_ARRAYVAR 311 T_HASHVAR 312 T_GLOBVAR 313
%token <node> T_SUBSTITUTION 314 T_MATCHPAT 315 T_TERM 316 T_TRANSLITERATION 317
%token <number> T_LIST_OPERATOR 318
%token T_LOGICAL_OR 319 T_LOGICAL_AND 320
%token <number> T_NAMED_UNARY 321
%token T_LSHIFT 322 T_RSHIFT 323 T_BIND 324 T_NBIND 325 T_UNARY_PREC 326 T_POWER 327
%token T_INCR 328 T_DECR 329
/* Never returned by the lexer: yylex hands over a ++ or -- that follows a $name the lexer
   read as a list operator's handle under these codes. */
%token PREFIX_INCR PREFIX_DECR
%token <number> '{'

/* Operator precedence, lowest first. */
%left ','
%right '='
%right '?' ':'
%nonassoc T_RANGE
%left T_LOGICAL_OR
%left T_LOGICAL_AND
%left '|' '^'
%left '&'
%nonassoc T_EQUALITY
%nonassoc T_COMPARE
%nonassoc T_NAMED_UNARY
%left T_LSHIFT T_RSHIFT
%left T_ADDITIVE
%left T_MULTIPLY
%left T_BIND T_NBIND
%right '!' '~' T_UNARY_PREC
%right T_POWER
%nonassoc T_INCR T_DECR PREFIX_INCR PREFIX_DECR
%left '('

%type <pair> block_and_tail
%type <cmd> else_part block statement_list statement simple_statement conditional loop
%type <cmd> optional_simple
%type <number> block_start close_paren
%type <text> label
%type <node> optional_condition comma_list expr comma_single_expr single_expr term
%type <node> list_operator_call list_operator_comma handle array_name hash_name word_term

/* What error recovery pops or discards was never handed to an action: it is freed here.
   Symbols belong to the symbol tables and are never freed by the parser. */
%destructor { mem_free($$); } <text>
%destructor { if ($$) free_expression($$); } <node>
%destructor { free_list($$); } <cmd>
%destructor { free_list($$.main); free_list($$.alt); } <pair>
%destructor { if ($$) format_free($$); } <form>

%start program

%%

/* Program and blocks */

program_start
    : %empty
        { expect = EXPECT_STATEMENT; }
    ;

program
    : program_start statement_list
        {
            Command *list = close_block($2);
            if (eval_depth) eval_tree = list;
            else main_program = list;
        }
    ;

block_and_tail
    : block T_CONTINUE block
        { $$.main = $1; $$.alt = $3; }
    | block else_part
        { $$.main = $1; $$.alt = $2; }
    ;

else_part
    : %empty
        { $$ = nullptr; }
    | T_ELSE block
        { $$ = $2; }
    | T_ELSIF '(' expr ')' block_and_tail
        {
            statement_line = u16($1);
            $$ = make_compound_command(elsif_cmd, 1, $3, $5.main, $5.alt);
        }
    ;

block
    : '{' block_start statement_list '}'
        {
            $$ = close_block($3);
            if (u16($1) < statement_line) statement_line = u16($1);
            /* Leaving the block ends what was saved inside it (a package declaration). */
            if ($2 < save_depth()) unwind_save_stack($2);
            expect = EXPECT_STATEMENT;
        }
    ;

block_start
    : %empty
        { $$ = save_depth(); }
    ;

statement_list
    : %empty
        { $$ = nullptr; }
    | statement_list statement
        { $$ = append_command($1, $2); }
    ;

/* Statements */

statement
    : declaration
        /* A completed declaration is a completed statement: a label may follow (the format
           body's token leaves the lexer expecting a term). */
        { $$ = nullptr; expect = EXPECT_STATEMENT; }
    | label conditional
        { $$ = set_label($1, $2); }
    | loop
    | label ';'
        {
            if ($1) {
                $$ = set_label($1, make_simple_command(expr_cmd, nullptr, nullptr, nullptr));
            } else {
                $$ = nullptr;
                statement_line = NO_LINE;
            }
            expect = EXPECT_STATEMENT;
        }
    | label simple_statement ';'
        {
            if ($2) {
                $$ = set_label($1, $2);
            } else {
                mem_free($1);  /* an erroneous statement: no Command takes the label */
                $$ = nullptr;
            }
            expect = EXPECT_STATEMENT;
        }
    ;

simple_statement
    : error
        { $$ = nullptr; }
    | expr
        /* A plain expression statement carries its expression in the condition slot. */
        { $$ = make_simple_command(expr_cmd, nullptr, $1, nullptr); }
    | expr T_IF expr
        { $$ = add_condition(make_simple_command(expr_cmd, nullptr, nullptr, $1), $3); }
    | expr T_UNLESS expr
        {
            $$ = add_condition(invert_command(make_simple_command(expr_cmd, nullptr, nullptr, $1)),
                               $3);
        }
    | expr T_WHILE expr
        { $$ = add_loop(make_simple_command(expr_cmd, nullptr, nullptr, $1), $3); }
    | expr T_UNTIL expr
        {
            $$ = add_loop(invert_command(make_simple_command(expr_cmd, nullptr, nullptr, $1)),
                          $3);
        }
    ;

conditional
    : T_IF '(' expr ')' block_and_tail
        {
            statement_line = u16($1);
            $$ = make_if_command(if_cmd, $3, $5.main, $5.alt);
        }
    | T_UNLESS '(' expr ')' block_and_tail
        { $$ = invert_command(make_if_command(if_cmd, $3, $5.main, $5.alt)); }
    | T_IF block block_and_tail
        {
            statement_line = u16($1);
            $$ = make_if_command(if_cmd, op_command($2), $3.main, $3.alt);
        }
    | T_UNLESS block block_and_tail
        { $$ = invert_command(make_if_command(if_cmd, op_command($2), $3.main, $3.alt)); }
    ;

loop
    : label T_WHILE '(' optional_condition ')' block_and_tail
        {
            statement_line = u16($2);
            $$ = finish_loop(set_label(
                $1, make_compound_command(while_cmd, 1, $4, $6.main, $6.alt)));
        }
    | label T_UNTIL '(' expr ')' block_and_tail
        {
            statement_line = u16($2);
            $$ = finish_loop(set_label(
                $1, invert_command(make_compound_command(while_cmd, 1, $4, $6.main, $6.alt))));
        }
    | label T_WHILE block block_and_tail
        {
            statement_line = u16($2);
            $$ = finish_loop(set_label(
                $1, make_compound_command(while_cmd, 1, op_command($3), $4.main, $4.alt)));
        }
    | label T_UNTIL block block_and_tail
        {
            statement_line = u16($2);
            $$ = finish_loop(set_label(
                $1, invert_command(
                        make_compound_command(while_cmd, 1, op_command($3), $4.main, $4.alt))));
        }
    | label T_FOR T_SCALARVAR '(' expr close_paren block_and_tail
        { $$ = foreach_loop($1, $2, $3, $5, $7); }
    | label T_FOR '(' expr close_paren block_and_tail
        { $$ = foreach_loop($1, $2, underscore_symbol(), $4, $6); }
    | label T_FOR '(' optional_simple ';' optional_condition ';' optional_simple ')' block
        {
            /* The initialisation runs once before the loop; the third part is the loop's
               continue block. */
            statement_line = u16($2);
            Command *body = finish_loop(set_label(
                $1, make_compound_command(while_cmd, 1, $6, $10, $8)));
            $$ = append_command($4, body);
        }
    | label block_and_tail
        /* A bare block is a loop that runs once. */
        { $$ = set_label($1, make_compound_command(block_cmd, 1, nullptr, $2.main, $2.alt)); }
    ;

optional_simple
    : %empty
        { $$ = nullptr; }
    | simple_statement
    ;

optional_condition
    : %empty
        { $$ = constant_one(); }
    | expr
    ;

label
    : %empty
        { $$ = nullptr; }
    | T_LABEL
    ;

/* Declarations */

declaration
    : format_definition
    | subroutine_definition
    | package_declaration
    ;

format_definition
    : T_FORMAT T_NAME '=' T_FORMLINES
        { declare_format($2, $4); }
    | T_FORMAT '=' T_FORMLINES
        {
            define_format(symbol_lookup("STDOUT", SYMBOL_CREATE), $3);
            statement_line = 65535;
        }
    ;

subroutine_definition
    : T_SUB T_NAME block
        {
            define_subroutine($2, $3);
            statement_line = NO_LINE;
            /* Undoes the lexer's saves of the subroutine name and line. */
            if ($1 < save_depth()) unwind_save_stack($1);
        }
    ;

package_declaration
    : T_PACKAGE T_NAME ';'
        { declare_package($2); }
    ;

/* Expressions */

comma_list
    : ',' expr
        { $$ = $2; }
    ;

expr
    : expr ',' single_expr
        { $$ = op_build(OP_COMMA, 2, $1, $3); }
    | single_expr
    ;

comma_single_expr
    : ',' single_expr
        { $$ = $2; }
    ;

single_expr
    : single_expr '=' single_expr
        { $$ = assign_node($1, $3); }
    | single_expr T_POWER '=' single_expr
        { $$ = op_lvalue(op_build(OP_POW, 2, $1, $4)); }
    | single_expr T_MULTIPLY '=' single_expr
        { $$ = op_lvalue(op_build(u16($2), 2, $1, $4)); }
    | single_expr T_ADDITIVE '=' single_expr
        { $$ = op_prefer_rcat(op_lvalue(op_build(u16($2), 2, $1, $4))); }
    | single_expr T_LSHIFT '=' single_expr
        { $$ = op_lvalue(op_build(OP_LEFT_SHIFT, 2, $1, $4)); }
    | single_expr T_RSHIFT '=' single_expr
        { $$ = op_lvalue(op_build(OP_RIGHT_SHIFT, 2, $1, $4)); }
    | single_expr '&' '=' single_expr
        { $$ = op_lvalue(op_build(OP_BIT_AND, 2, $1, $4)); }
    | single_expr '^' '=' single_expr
        { $$ = op_lvalue(op_build(OP_XOR, 2, $1, $4)); }
    | single_expr '|' '=' single_expr
        { $$ = op_lvalue(op_build(OP_BIT_OR, 2, $1, $4)); }
    | single_expr T_POWER single_expr
        { $$ = op_build(OP_POW, 2, $1, $3); }
    | single_expr T_MULTIPLY single_expr
        {
            if ($2 == OP_REPEAT) $$ = repeat_node($1, $3);
            else $$ = op_build(u16($2), 2, $1, $3);
        }
    | single_expr T_ADDITIVE single_expr
        { $$ = op_build(u16($2), 2, $1, $3); }
    | single_expr T_LSHIFT single_expr
        { $$ = op_build(OP_LEFT_SHIFT, 2, $1, $3); }
    | single_expr T_RSHIFT single_expr
        { $$ = op_build(OP_RIGHT_SHIFT, 2, $1, $3); }
    | single_expr T_COMPARE single_expr
        { $$ = op_build(u16($2), 2, $1, $3); }
    | single_expr T_EQUALITY single_expr
        { $$ = op_build(u16($2), 2, $1, $3); }
    | single_expr '&' single_expr
        { $$ = op_build(OP_BIT_AND, 2, $1, $3); }
    | single_expr '^' single_expr
        { $$ = op_build(OP_XOR, 2, $1, $3); }
    | single_expr '|' single_expr
        { $$ = op_build(OP_BIT_OR, 2, $1, $3); }
    | single_expr T_RANGE single_expr
        {
            /* `..` carries FLAG_COMMON in its token value, `...` nothing. */
            $$ = op_build(OP_FLIP_OR_RANGE, 4, $1, $3);
            $$->flags |= u16($2);
        }
    | single_expr T_LOGICAL_AND single_expr
        { $$ = op_build(OP_AND, 2, $1, $3); }
    | single_expr T_LOGICAL_OR single_expr
        { $$ = op_build(OP_OR, 2, $1, $3); }
    | single_expr '?' single_expr ':' single_expr
        { $$ = op_build(OP_COND_EXPR, 3, $1, $3, $5); }
    | single_expr T_BIND single_expr
        { $$ = op_bind(OP_MATCH, $1, $3); }
    | single_expr T_NBIND single_expr
        { $$ = op_bind(OP_NMATCH, $1, $3); }
    | term
    ;

/* Terms */

term
    : '-' term %prec T_UNARY_PREC
        { $$ = op_build(OP_NEGATE, 1, $2); }
    | '+' term %prec T_UNARY_PREC
        { $$ = $2; }
    | '!' term
        { $$ = op_build(OP_NOT, 1, $2); }
    | '~' term
        { $$ = op_build(OP_COMPLEMENT, 1, $2); }
    | term T_INCR
        {
            $$ = op_set_operand_flags(1, FLAG_POSTFIX | FLAG_INCREMENT,
                                      op_lvalue(op_build(OP_ITEM, 1, $1)));
        }
    | term T_DECR
        { $$ = op_set_operand_flags(1, FLAG_POSTFIX, op_lvalue(op_build(OP_ITEM, 1, $1))); }
    | T_INCR term
        {
            $$ = op_set_operand_flags(1, FLAG_PREFIX | FLAG_INCREMENT,
                                      op_lvalue(op_build(OP_ITEM, 1, $2)));
        }
    | T_DECR term
        { $$ = op_set_operand_flags(1, FLAG_PREFIX, op_lvalue(op_build(OP_ITEM, 1, $2))); }
    /* print $fh ++$n: the same prefix operators after a handle variable. */
    | PREFIX_INCR term
        {
            $$ = op_set_operand_flags(1, FLAG_PREFIX | FLAG_INCREMENT,
                                      op_lvalue(op_build(OP_ITEM, 1, $2)));
        }
    | PREFIX_DECR term
        { $$ = op_set_operand_flags(1, FLAG_PREFIX, op_lvalue(op_build(OP_ITEM, 1, $2))); }
    | T_FILE_TEST_OP T_NAME
        {
            /* The test holds its operand: it uses the handle of that name. */
            Symbol *sym = symbol_lookup($2, SYMBOL_CREATE);
            mem_free($2);
            $$ = file_test(u16($1), 0, op_item(A_STAB, sym));
        }
    | T_FILE_TEST_OP single_expr %prec T_NAMED_UNARY
        { $$ = file_test(u16($1), 1, $2); }
    | T_FILE_TEST_OP
        {
            if ($1 == OP_FTTTY)
                $$ = file_test(OP_FTTTY, 0,
                               op_item(A_STAB, symbol_lookup("STDIN", SYMBOL_CREATE)));
            else
                $$ = file_test(u16($1), 1, op_item(A_STAB, underscore_symbol()));
        }
    | T_LOCAL '(' expr close_paren
        {
            $$ = op_lvalue(op_mark_local(op_build(
                OP_ASSIGN, 1, op_mark_local(op_wrap_list_valued(op_listify($3))))));
        }
    | '(' expr close_paren
        { $$ = op_listify($2); }
    | '(' ')'
        { $$ = op_listify(nullptr); }
    | '(' list_operator_comma ')'
        { $$ = op_listify($2); }
    | T_DO single_expr %prec T_NAMED_UNARY
        {
            $$ = op_build(OP_DOFILE, 2, $2);
            create_all_symbols = true;
        }
    | T_DO block
        /* The block left the lexer at a statement start; what follows this term is an
           operator (`do { 4 } / 2`), as after a hash subscript. */
        {
            $$ = op_command($2);
            expect = EXPECT_OPERATOR;
        }
    | T_SCALARVAR %prec '('
        /* After a list operator, `$name++` and `$name--` are the variable incremented, not
           a handle followed by a prefix increment (the precedence makes this reduce win):
           a variable followed by an operator is no handle. Where the lexer read the name
           as a handle, yylex passes the ++ on as PREFIX_INCR, which shifts. */
        { $$ = op_item(A_STAB, $1); }
    | T_GLOBVAR
        { $$ = op_item(A_STAR, $1); }
    | T_SCALARVAR '[' expr ']'
        { $$ = op_build(OP_AELEM, 2, op_item(A_STAB, symbol_add_array($1)), $3); }
    | T_HASHVAR
        { $$ = op_build(OP_HASH, 1, op_item(A_STAB, $1)); }
    | T_ARRAYVAR
        { $$ = op_build(OP_ARRAY, 1, op_item(A_STAB, $1)); }
    | T_SCALARVAR '{' expr ';' '}'
        {
            $$ = op_build(OP_HELEM, 2, op_item(A_STAB, symbol_add_hash($1)),
                          op_join_subscript($3));
            expect = EXPECT_OPERATOR;
        }
    | '(' expr close_paren '[' expr ']'
        {
            $$ = op_build(OP_LSLICE, 3, nullptr, op_wrap_list_valued(op_listify($5)),
                          op_wrap_list_valued(op_listify($2)));
        }
    | '(' ')' '[' expr ']'
        { $$ = op_build(OP_LSLICE, 3, nullptr, op_wrap_list_valued(op_listify($4)), nullptr); }
    | T_ARRAYVAR '[' expr ']'
        {
            $$ = op_build(OP_ASLICE, 2, op_item(A_STAB, symbol_add_array($1)),
                          op_wrap_list_valued(op_listify($3)));
        }
    | T_ARRAYVAR '{' expr ';' '}'
        {
            $$ = op_build(OP_HSLICE, 2, op_item(A_STAB, symbol_add_hash($1)),
                          op_wrap_list_valued(op_listify($3)));
            expect = EXPECT_OPERATOR;
        }
    | T_DELETE T_SCALARVAR '{' expr ';' '}'
        {
            $$ = op_build(OP_DELETE, 2, op_item(A_STAB, symbol_add_hash($2)),
                          op_join_subscript($4));
            expect = EXPECT_OPERATOR;
        }
    | T_DELETE '(' T_SCALARVAR '{' expr ';' '}' ')'
        {
            $$ = op_build(OP_DELETE, 2, op_item(A_STAB, symbol_add_hash($3)),
                          op_join_subscript($5));
            expect = EXPECT_OPERATOR;
        }
    | T_LAST_INDEX
        { $$ = op_item(A_ARYLEN, $1); }
    | T_TERM
    | T_MATCHPAT
    | T_SUBSTITUTION
    | T_TRANSLITERATION
    /* Subroutine calls; a call written with do runs once before a while modifier's test. */
    | T_DO T_NAME '(' expr close_paren
        { $$ = call_node(name_item($2), op_listify($4), true); }
    | T_AMPERSAND T_NAME '(' expr close_paren
        { $$ = call_node(name_item($2), op_listify($4), false); }
    | T_DO T_NAME '(' ')'
        { $$ = call_node(name_item($2), op_listify(nullptr), true); }
    | T_AMPERSAND T_NAME '(' ')'
        { $$ = call_node(name_item($2), op_listify(nullptr), false); }
    | T_AMPERSAND T_NAME
        { $$ = call_node(name_item($2), nullptr, false); }
    | T_DO T_SCALARVAR '(' expr close_paren
        { $$ = call_node(op_item(A_STAB, $2), op_listify($4), true); }
    | T_AMPERSAND T_SCALARVAR '(' expr close_paren
        { $$ = call_node(op_item(A_STAB, $2), op_listify($4), false); }
    | T_DO T_SCALARVAR '(' ')'
        { $$ = call_node(op_item(A_STAB, $2), op_listify(nullptr), true); }
    | T_AMPERSAND T_SCALARVAR '(' ')'
        { $$ = call_node(op_item(A_STAB, $2), op_listify(nullptr), false); }
    | T_AMPERSAND T_SCALARVAR
        { $$ = call_node(op_item(A_STAB, $2), nullptr, false); }
    /* Named operators */
    | T_LOOPCTL
        { $$ = op_build(u16($1), 0); }
    | T_LOOPCTL T_NAME
        /* The label text becomes the literal. */
        { $$ = op_build(u16($1), 1, op_literal($2)); }
    | T_NAMED_UNARY
        { $$ = op_build(u16($1), 0); }
    | T_NAMED_UNARY block
        /* eval { ... }: an operator follows, as after do { ... }. */
        {
            $$ = op_build(u16($1), 1, op_command($2));
            expect = EXPECT_OPERATOR;
        }
    | T_NAMED_UNARY single_expr
        { $$ = op_build(u16($1), 1, $2); }
    | T_SELECT
        { $$ = op_build(OP_SELECT, 1, nullptr); }
    | T_SELECT T_NAME
        { $$ = op_build(OP_SELECT, 1, name_item($2)); }
    | T_SELECT '(' handle ')'
        { $$ = op_build(OP_SELECT, 1, $3); }
    | T_SELECT '(' single_expr comma_single_expr comma_single_expr comma_single_expr ')'
        { $$ = op_build(OP_SSELECT, 4, $3, $4, $5, $6); }
    | T_OPEN T_NAME
        {
            /* The file name is taken from the scalar of the same name. */
            Symbol *sym = symbol_lookup($2, SYMBOL_CREATE);
            mem_free($2);
            $$ = op_build(OP_OPEN, 2, op_item(A_WORD, sym), op_item(A_STAB, sym));
        }
    | T_OPEN '(' T_NAME ')'
        {
            Symbol *sym = symbol_lookup($3, SYMBOL_CREATE);
            mem_free($3);
            $$ = op_build(OP_OPEN, 2, op_item(A_WORD, sym), op_item(A_STAB, sym));
        }
    | T_OPEN '(' handle comma_list ')'
        { $$ = op_build(OP_OPEN, 2, $3, $4); }
    | T_IO_H '(' handle ')'
        { $$ = op_build(u16($1), 1, $3); }
    | T_IO_H T_NAME
        { $$ = op_build(u16($1), 1, name_item($2)); }
    | T_IO_H T_SCALARVAR
        { $$ = op_build(u16($1), 1, op_item(A_STAB, $2)); }
    | T_IO_H '(' ')'
        { $$ = op_build(u16($1), 1, op_item(A_WORD, nullptr)); }
    | T_IO_H
        { $$ = op_build(u16($1), 0); }
    | T_IO_HL '(' handle comma_list ')'
        { $$ = op_build(u16($1), 2, $3, $4); }
    | T_IO_HVL '(' handle comma_single_expr comma_list ')'
        { $$ = op_build(u16($1), 3, $3, $4, op_listify($5)); }
    | T_IO_HH '(' handle ',' handle ')'
        { $$ = op_build(u16($1), 2, $3, $5); }
    | T_IO_HVVL '(' handle comma_single_expr comma_single_expr comma_list ')'
        { $$ = op_build(u16($1), 4, $3, $4, $5, $6); }
    | T_IO_HHVVL '(' handle ',' handle comma_single_expr comma_single_expr comma_list ')'
        { $$ = op_build(u16($1), 5, $3, $5, $6, $7, $8); }
    | T_PUSH '(' array_name ',' expr close_paren
        { $$ = op_build(u16($1), 2, $3, op_listify($5)); }
    | T_POP array_name
        { $$ = op_build(OP_POP, 1, $2); }
    | T_POP '(' array_name ')'
        { $$ = op_build(OP_POP, 1, $3); }
    | T_SHIFT array_name
        { $$ = op_build(OP_SHIFT, 1, $2); }
    | T_SHIFT '(' array_name ')'
        { $$ = op_build(OP_SHIFT, 1, $3); }
    | T_SHIFT
        {
            /* Inside a subroutine body shift takes @_, elsewhere @ARGV. */
            Symbol *sym = subroutine_line ? underscore_symbol()
                                          : symbol_lookup("ARGV", SYMBOL_CREATE);
            $$ = op_build(OP_SHIFT, 1, op_item(A_STAB, symbol_add_array(sym)));
        }
    | T_SPLIT
        { $$ = op_split(underscore_symbol(), default_split_pattern(), nullptr); }
    | T_SPLIT '(' single_expr comma_single_expr comma_single_expr ')'
        { $$ = op_bind(OP_MATCH, $4, op_split(underscore_symbol(), $3, $5)); }
    | T_SPLIT '(' single_expr comma_single_expr ')'
        { $$ = op_bind(OP_MATCH, $4, op_split(underscore_symbol(), $3, nullptr)); }
    | T_SPLIT '(' single_expr ')'
        {
            $$ = op_bind(OP_MATCH, op_item(A_STAB, underscore_symbol()),
                         op_split(underscore_symbol(), $3, nullptr));
        }
    | T_OP_V_LIST '(' single_expr comma_list ')'
        { $$ = op_build(u16($1), 2, $3, op_wrap_list_valued(op_listify($4))); }
    | T_SPRINTF '(' expr close_paren
        { $$ = op_build(u16($1), 1, op_listify($3)); }
    | T_MODIFY_OP single_expr %prec '('
        { $$ = op_lvalue(op_build(u16($1), 1, op_defined_operand(u16($1), $2))); }
    | T_MODIFY_OP
        { $$ = op_lvalue(op_build(u16($1), 1, op_item(A_STAB, underscore_symbol()))); }
    | T_OP_NOARGS
        { $$ = op_build(u16($1), 0); }
    | T_OP_NOARGS '(' ')'
        { $$ = op_build(u16($1), 0); }
    | T_OP_OPTARG '(' ')'
        { $$ = op_build(u16($1), 0); }
    | T_OP_OPTARG '(' expr ')'
        { $$ = op_build(u16($1), 1, $3); }
    | T_OP_VL '(' single_expr comma_list ')'
        { $$ = index_search_table(op_build(u16($1), 2, $3, $4)); }
    | T_OP_VV '(' single_expr comma_single_expr ')'
        { $$ = index_search_table(op_build(u16($1), 2, $3, $4)); }
    | T_OP_VV '(' single_expr comma_single_expr comma_list ')'
        { $$ = index_search_table(op_build(u16($1), 3, $3, $4, $5)); }
    | T_OP_VVL '(' single_expr comma_single_expr comma_list ')'
        { $$ = op_build(u16($1), 3, $3, $4, $5); }
    | T_OP_VVVL '(' single_expr comma_single_expr comma_single_expr comma_list ')'
        { $$ = op_build(u16($1), 4, $3, $4, $5, $6); }
    | T_OP_VVVVL '(' single_expr comma_single_expr comma_single_expr comma_single_expr
      comma_list ')'
        { $$ = op_build(u16($1), 5, $3, $4, $5, $6, $7); }
    | T_OP_HASH '(' hash_name ')'
        { $$ = op_build(u16($1), 1, $3); }
    | T_OP_HASH hash_name
        { $$ = op_build(u16($1), 1, $2); }
    | T_OP_HASH_VL '(' hash_name comma_single_expr comma_list ')'
        { $$ = op_build(u16($1), 3, $3, $4, $5); }
    | word_term
    | list_operator_call
    ;

/* List operators; without an explicit handle the handle operand is an empty A_WORD. */
list_operator_call
    : T_LIST_OPERATOR
        {
            $$ = op_build(u16($1), 2, op_item(A_WORD, nullptr),
                          op_item(A_STAB, underscore_symbol()));
        }
    | T_LIST_OPERATOR expr
        { $$ = list_call($1, op_item(A_WORD, nullptr), $2); }
    | T_LIST_OPERATOR T_NAME
        { $$ = op_build(u16($1), 2, name_item($2), op_item(A_STAB, underscore_symbol())); }
    | T_LIST_OPERATOR T_NAME expr
        { $$ = list_call($1, name_item($2), $3); }
    | T_LIST_OPERATOR T_SCALARVAR expr
        { $$ = list_call($1, op_item(A_STAB, $2), $3); }
    | T_LIST_OPERATOR block expr
        { $$ = list_call($1, op_command($2), $3); }
    ;

/* print(1, 2,) reaches the parser as "( print 1, 2, )": the list operator's own list
   takes the comma, so the forms with a list are repeated here ending in it. Only a `)`
   may follow them, so a list operator without parentheses still takes no trailing comma. */
list_operator_comma
    : T_LIST_OPERATOR expr ','
        { $$ = list_call($1, op_item(A_WORD, nullptr), $2); }
    | T_LIST_OPERATOR T_NAME expr ','
        { $$ = list_call($1, name_item($2), $3); }
    | T_LIST_OPERATOR T_SCALARVAR expr ','
        { $$ = list_call($1, op_item(A_STAB, $2), $3); }
    | T_LIST_OPERATOR block expr ','
        { $$ = list_call($1, op_command($2), $3); }
    ;

/* Small nonterminals */

handle
    : T_NAME
        { $$ = name_item($1); }
    | single_expr
    ;

array_name
    : T_NAME
        { $$ = array_name_item($1); }
    | T_ARRAYVAR
        { $$ = op_item(A_STAB, $1); }
    ;

hash_name
    : T_NAME
        { $$ = hash_name_item($1); }
    | T_HASHVAR
        { $$ = op_item(A_STAB, $1); }
    ;

/* A trailing comma before `)` is accepted wherever close_paren is used. */
close_paren
    : ',' ')'
        { $$ = 1; }
    | ')'
        { $$ = 0; }
    ;

/* Must stay the last rule: a word read as a handle or name wins over a bare-word term. */
word_term
    : T_NAME
        { $$ = word_literal($1); }
    ;

%%

Command *main_program;
Command *eval_tree;

/* The terminals carry the lexer's fixed codes. */
#define SAME(t) static_assert(int(GRAMMAR_##t) == int(t), #t " differs from the lexer's code");
SAME(T_NAME) SAME(T_LABEL) SAME(T_OPEN) SAME(T_SELECT) SAME(T_LOOPCTL) SAME(T_RANGE)
SAME(T_USING) SAME(T_FORMAT) SAME(T_DO) SAME(T_SHIFT) SAME(T_PUSH) SAME(T_POP)
SAME(T_MODIFY_OP) SAME(T_WHILE) SAME(T_UNTIL) SAME(T_IF) SAME(T_UNLESS) SAME(T_ELSE)
SAME(T_ELSIF) SAME(T_CONTINUE) SAME(T_SPLIT) SAME(T_SPRINTF) SAME(T_FOR) SAME(T_IO_H)
SAME(T_IO_HL) SAME(T_IO_HVL) SAME(T_IO_HVVL) SAME(T_IO_HH) SAME(T_IO_HHVVL)
SAME(T_OP_NOARGS) SAME(T_OP_OPTARG) SAME(T_OP_VL) SAME(T_OP_VV) SAME(T_OP_VVL)
SAME(T_OP_VVVL) SAME(T_OP_VVVVL) SAME(T_OP_HASH) SAME(T_OP_HASH_VL) SAME(T_OP_V_LIST)
SAME(T_SUB) SAME(T_FILE_TEST_OP) SAME(T_LOCAL) SAME(T_DELETE) SAME(T_COMPARE)
SAME(T_EQUALITY) SAME(T_MULTIPLY) SAME(T_ADDITIVE) SAME(T_PACKAGE) SAME(T_AMPERSAND)
SAME(T_FORMLINES) SAME(T_SCALARVAR) SAME(T_LAST_INDEX) SAME(T_ARRAYVAR) SAME(T_HASHVAR)
SAME(T_GLOBVAR) SAME(T_SUBSTITUTION) SAME(T_MATCHPAT) SAME(T_TERM)
SAME(T_TRANSLITERATION) SAME(T_LIST_OPERATOR) SAME(T_LOGICAL_OR) SAME(T_LOGICAL_AND)
SAME(T_NAMED_UNARY) SAME(T_LSHIFT) SAME(T_RSHIFT) SAME(T_BIND) SAME(T_NBIND)
SAME(T_UNARY_PREC) SAME(T_POWER) SAME(T_INCR) SAME(T_DECR)
#undef SAME

/* The token yylex returned last, and whether it was a $name right after a list operator
   that the lexer read as the handle (it then expects a term: `print $fh ++$n`). */
static int previous_token;
static bool handle_variable;

int parse() {
    previous_token = 0;
    handle_variable = false;
    ParseStacks *outer = running_stacks;
    ParseStacks saved = outer ? *outer : ParseStacks{};
    int result;
    try {
        result = yyparse();
    } catch (...) {
        running_stacks = outer;
        if (outer) *outer = saved;
        throw;
    }
    running_stacks = outer;
    if (outer) *outer = saved;
    return result;
}

/* Frees the values on the running parse's stacks (and the look-ahead's, when one was
   read) before a fatal error unwinds through the parser; the stacks are left empty. */
static void free_parse_stacks(bool lookahead) {
    ParseStacks *p = running_stacks;
    if (!p) return;
    yy_state_t *bottom = *static_cast<yy_state_t **>(p->states);
    yy_state_t **top = static_cast<yy_state_t **>(p->states_top);
    YYSTYPE *values = *static_cast<YYSTYPE **>(p->values);
    YYSTYPE **values_top = static_cast<YYSTYPE **>(p->values_top);
    /* Entry 0 is the start state, which carries no value. */
    while (*top > bottom) {
        yydestruct("", YY_ACCESSING_SYMBOL(**top), *values_top);
        --*top;
        --*values_top;
    }
    *values_top = values;
    if (lookahead && yychar > GRAMMAR_YYEOF) {
        yydestruct("", YYTRANSLATE(yychar), &yylval);
        yychar = GRAMMAR_YYEMPTY;
    }
}

/* The look-ahead's value is copied at once: an action may run the scanners (and so change
   token_value) between reading a token and shifting it. */
static int yylex() {
    /* While a token is scanned there is no look-ahead: a scanner's report ("Missing values
       line") must not show the token of an earlier parse error. */
    lookahead_token = 0;
    int token;
    try {
        token = lex_token();
    } catch (...) {
        free_parse_stacks(false);
        throw;
    }
    yylval = token_value;
    if (handle_variable && (token == T_INCR || token == T_DECR))
        token = token == T_INCR ? GRAMMAR_PREFIX_INCR : GRAMMAR_PREFIX_DECR;
    handle_variable =
        token == T_SCALARVAR && previous_token == T_LIST_OPERATOR && expect == EXPECT_TERM;
    previous_token = token;
    return token;
}

/* Bison reports a syntax error or a full stack; the look-ahead goes with it for the
   message's context. */
static void yyerror(const char *message) {
    lookahead_token = yychar < 0 ? 0 : yychar;
    try {
        if (strcmp(message, "memory exhausted") == 0)
            report_syntax_error("parser stack overflow");
        else
            report_syntax_error("parse error");
    } catch (...) {
        /* The tenth error, or an error inside an eval that ends it. */
        free_parse_stacks(true);
        throw;
    }
}

/* Frees a statement list given by any of its Commands. */
static void free_list(Command *c) {
    if (c) free_commands(c->head ? c->head : c);
}

/* The A_WORD item of a bare word (a handle or subroutine name); the word is freed. */
static OpNode *name_item(char *word) {
    Symbol *sym = symbol_lookup(word, SYMBOL_CREATE);
    mem_free(word);
    return op_item(A_WORD, sym);
}

static OpNode *array_name_item(char *word) {
    Symbol *sym = symbol_add_array(symbol_lookup(word, SYMBOL_CREATE));
    mem_free(word);
    return op_item(A_WORD, sym);
}

static OpNode *hash_name_item(char *word) {
    Symbol *sym = symbol_add_hash(symbol_lookup(word, SYMBOL_CREATE));
    mem_free(word);
    return op_item(A_WORD, sym);
}

static u16 call_op() { return debugger_enabled ? OP_DBSUBR : OP_SUBR; }

static OpNode *call_node(OpNode *callee, OpNode *args, bool with_do) {
    OpNode *node = op_build(call_op(), 2, callee, args);
    if (with_do) node->flags |= FLAG_DO_CALL;
    return node;
}

/* foreach over an array iterates the array itself; over any other list, the list is first
   copied into a generated hidden array by a statement put in front of the loop. */
static Command *foreach_loop(char *label, int line, Symbol *var, OpNode *list,
                             CommandPair pair) {
    statement_line = u16(line);
    if (list && list->op == OP_ARRAY) {
        return finish_loop(make_foreach(
            var, set_label(label, make_compound_command(while_cmd, 1, list, pair.main, pair.alt))));
    }
    Symbol *hidden = symbol_add_array(symbol_generate());
    symbol_array(hidden)->flags |= ARRAY_HIDDEN;
    OpNode *each = op_build(OP_ARRAY, 1, op_item(A_STAB, hidden));
    Command *loop = finish_loop(make_foreach(
        var, set_label(label, make_compound_command(while_cmd, 0, each, pair.main, pair.alt))));
    loop->line = u16(line);
    statement_line = u16(line);
    OpNode *copy = op_lvalue(op_build(
        OP_ASSIGN, 2, op_wrap_list_valued(op_build(OP_ARRAY, 1, op_item(A_STAB, hidden))),
        op_wrap_list_valued(op_listify(list))));
    Command *fill = make_simple_command(expr_cmd, nullptr, copy, nullptr);
    fill->line = u16(line);
    return append_command(fill, loop);
}

/* package NAME; the saves make the package scope end with the enclosing block. */
static void declare_package(char *name) {
    save_hash_slot(&current_package);
    save_scalar_value(current_package_name);
    scalar_set_string(current_package_name, name);
    size_t n = strlen(name);
    char *key = static_cast<char *>(mem_alloc(n + 3));
    key[0] = '\'';
    key[1] = '_';
    memcpy(key + 2, name, n + 1);
    Symbol *holder = symbol_lookup(key, SYMBOL_CREATE);
    mem_free(key);
    if (!symbol_hash(holder)) symbol_hash(holder) = hash_new(0);
    current_package = symbol_hash(holder);
    if (!current_package->package_name) current_package->package_name = copy_string(name);
    current_package->coefficients = 0;
    mem_free(name);
    statement_line = NO_LINE;
    expect = EXPECT_STATEMENT;
}

/* format NAME = ...; the names stdout and stderr mean the standard handles. */
static void declare_format(char *name, FormatLine *lines) {
    const char *actual = name;
    if (strcmp(name, "stdout") == 0) actual = "STDOUT";
    else if (strcmp(name, "stderr") == 0) actual = "STDERR";
    define_format(symbol_lookup(actual, SYMBOL_CREATE), lines);
    mem_free(name);
    statement_line = 65535;  // the next statement starts its own line
}

/* split with no arguments splits $_ on white space: the pattern is scanned from text, with
   the scanner's end of line and token value put back afterwards. */
static OpNode *default_split_pattern() {
    static char text[] = "/\\s+/";
    char *saved_end = line_end;
    TokenValue saved_value = token_value;
    line_end = text + sizeof text - 1;
    lex_match(text);
    OpNode *pattern = token_value.node;
    line_end = saved_end;
    token_value = saved_value;
    return pattern;
}

/* The condition of `while ()` and `for (;;)`: the constant 1. */
static OpNode *constant_one() {
    static char text[] = "1";
    TokenValue saved_value = token_value;
    lex_quoted(text, 0);
    OpNode *one = token_value.node;
    token_value = saved_value;
    return one;
}

/* A file test; the policy word says whether the operand is held (a handle) or evaluated
   (a file name). */
static OpNode *file_test(u16 op, u16 policy, OpNode *operand) {
    op_set_policy(op, policy);
    return op_build(op, 1, operand);
}

/* index with a constant search string prepares that string for the fast search. */
static OpNode *index_search_table(OpNode *node) {
    if (node && node->op == OP_INDEX && node->count >= 2 &&
        operand_kind(node->arg[2]) == A_LITERAL)
        fast_search_compile(node->arg[2].p.str, false);
    return node;
}

/* x repeats a list only when its left side is a parenthesised list. */
static OpNode *repeat_node(OpNode *left, OpNode *right) {
    OpNode *node = op_build(OP_REPEAT, 2, op_wrap_list_valued(left), right);
    if (node->op == OP_REPEAT &&
        !(operand_kind(node->arg[1]) == A_EXPR && node->arg[1].p.node->op == OP_LIST))
        node->arg[1].flags &= u16(~FLAG_LIST);
    return node;
}

/* single_expr = single_expr; a local(...) list on the left (an ASSIGN with one operand)
   becomes a plain item, and a list on the left makes the right side a list too. */
static OpNode *assign_node(OpNode *left, OpNode *right) {
    left = op_wrap_list_valued(left);
    if (!left) {  /* a pattern on the left whose scan failed was reported already */
        if (right) free_expression(right);
        return nullptr;
    }
    if (left->op == OP_ASSIGN && left->count == 1) left->op = OP_ITEM;
    if (left->op == OP_LIST) right = op_wrap_list_valued(right);
    return op_lvalue(op_build(OP_ASSIGN, 2, left, right));
}

/* A bare word used as a term: an item holding the word as a literal. */
static OpNode *word_literal(char *word) {
    if (warnings_enabled) {
        const char *p = word;
        while (*p >= 'a' && *p <= 'z') p++;
        if (!*p) warn_message("\"%s\" may clash with future reserved word", word);
    }
    OpNode *node = op_alloc(1);
    node->op = OP_ITEM;
    node->arg[1].kind = A_LITERAL;
    node->arg[1].p.str = scalar_make(word, u32(strlen(word)));
    mem_free(word);
    return node;
}

/* A list operator with its handle operand (an empty A_WORD, a handle word or variable, or
   a block) and its list. */
static OpNode *list_call(int op, OpNode *handle, OpNode *list) {
    return op_build(u16(op), 2, handle, op_list_operand(u16(op), op_listify(list)));
}
