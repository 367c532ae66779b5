// Interpolated strings: compiling a double-quoted string (at its first evaluation) into a
// template with $a/$b/$c escapes and one list expression parsed from generated text
// (exec/interp_run.cpp builds the value from them); parse_list, shared with format values
// lines.
// Invariants: every '$' in a template starts an escape, except a final one; a compiled
// string carries SCALAR_INTERP and its tree (or none) in value.pointer, and is never
// compiled again.
#include "front/construct.h"
#include "front/lex_internal.h"
#include "front/parser.h"

// Non-empty while the string being compiled is a run-time pattern. It then switches on subscript
// guessing and the keeping of backslashes, and its characters are those before which a $ stays an
// ordinary pattern character instead of starting a variable.
const char *pattern_mode = "";

static void append(Scalar *s, const char *text, size_t n) {
    if (n) scalar_append_text(s, text, (u32)n);
}

static void append_byte(Scalar *s, char c) { scalar_append_text(s, &c, 1); }

// ---------------------------------------------------------------------------------------
// parse_list

OpNode *parse_list(Scalar *text) {
    Command *saved_command = current_command;
    bool saved_debugger = debugger_enabled;
    bool saved_compiling = compiling;
    Command *saved_tree = eval_tree;
    CompileState saved;
    compile_state_save(&saved);
    debugger_enabled = false;
    compiling = true;
    scalar_set_text(line_buffer, text->text, text->length);
    lex_point_at_buffer();
    eval_depth++;
    i32 entry = loop_push(EVAL_LABEL, value_stack ? value_stack->fill : -1);
    eval_tree = nullptr;

    auto restore = [&]() {
        eval_depth--;
        current_command = saved_command;
        debugger_enabled = saved_debugger;
        compiling = saved_compiling;
        compile_state_restore(&saved);
        eval_tree = saved_tree;
    };

    int result;
    try {
        if (saved_command && saved_command != &compile_position) {
            compile_position.line = saved_command->line;
            compile_position.file = saved_command->file;
        }
        current_command = &compile_position;
        result = parse();
    } catch (Unwind &u) {
        if (u.target != entry) {
            restore();
            throw;
        }
        loop_pop();
        restore();
        // The message is built before $@ is set again, so $@'s own text can be passed.
        fatal_error("%s\n", scalar_to_string(symbol_value(symbol_lookup("@", SYMBOL_CREATE))));
    }
    Command *tree = eval_tree;
    int errors = syntax_error_count;
    loop_pop();
    restore();
    if (result != PARSE_ACCEPTED || errors) {
        free_commands(tree);
        fatal_error("Invalid component in string or format");
    }
    OpNode *expr = tree ? tree->condition : nullptr;
    if (!tree || tree->kind != expr_cmd || tree->next || !expr || expr->op != OP_LIST)
        fatal_error("panic: error in parselist %d %x %d", tree ? tree->kind : 0,
                    (unsigned)(uintptr_t)(tree ? tree->next : nullptr), expr ? expr->op : -1);
    tree->condition = nullptr;
    free_commands(tree);
    return expr;
}

// ---------------------------------------------------------------------------------------
// Deciding whether [...] and {...} after a variable in a run-time pattern are subscripts

// Runs the lexer on a private copy of [from, end) to see whether the word there is a bare
// word; nothing the token did survives. Returns the position after the token.
static const char *classify_word(const char *from, const char *end, bool *bare) {
    CompileState saved;
    compile_state_save(&saved);
    bool create_all = create_all_symbols, vec = vec_used, fold = case_fold_used;
    i32 studies = study_count;
    i32 depth = save_stack ? save_stack->fill : -1;
    Symbol *at = symbol_lookup("@", 0);
    Scalar *at_value = at ? scalar_duplicate(symbol_value(at)) : nullptr;
    scalar_set_text(line_buffer, from, (u32)(end - from));
    lex_point_at_buffer();
    expect = EXPECT_TERM;
    eval_depth++;
    i32 entry = loop_push(EVAL_LABEL, value_stack ? value_stack->fill : -1);
    int token = -1;
    u32 consumed = (u32)(end - from);
    try {
        token = lex_token();
        consumed = (u32)(scan_pos - line_buffer->text);
    } catch (Unwind &u) {
        if (u.target != entry) {
            eval_depth--;
            compile_state_restore(&saved);
            throw;
        }
        token = -1;  // a construct that failed to scan is no bare word
    }
    if (token == T_NAME || token == T_LABEL) {
        mem_free(token_value.text);
    } else if (token == T_TERM || token == T_MATCHPAT || token == T_SUBSTITUTION ||
               token == T_TRANSLITERATION) {
        free_expression(token_value.node);
    }
    loop_pop();
    eval_depth--;
    if (save_stack) unwind_save_stack(depth);
    create_all_symbols = create_all;
    vec_used = vec;
    case_fold_used = fold;
    study_count = studies;
    compile_state_restore(&saved);
    if (at_value) {
        scalar_copy(symbol_value(at), at_value);
        scalar_free(at_value);
    }
    *bare = token == T_NAME;
    if (consumed > (u32)(end - from)) consumed = (u32)(end - from);
    return from + consumed;
}

// The weight of evidence that [...] (contents s .. e) is a character class: >= 0 class.
static int class_weight(const char *s, const char *e) {
    // Evidence is summed from a start of 2, so an undecided text counts as a class. For a-z the
    // range adds 30 for starting at a and 30 for ending at z, giving 62, a class. For a lone 0 the
    // result is 2 - 100 = -98, a subscript.
    auto byte_at = [&](const char *p) -> int { return p < e ? (u8)*p : -1; };
    // The test c > 0 rejects both -1, the mark for past the end, and a zero byte, which strchr
    // would otherwise find as the set's terminator.
    auto one_of = [](const char *set, int c) { return c > 0 && strchr(set, c); };
    int weight = 2;
    int c1 = byte_at(s), c2 = byte_at(s + 1), c3 = byte_at(s + 2);
    if (c1 == '^') weight += 150;
    else if (c1 == '$') weight -= 3;
    // One digit alone is almost surely an index. Two digits are weaker evidence: 12 gives 2 - 10,
    // plus 5 for the consecutive characters, so -3 and still a subscript.
    if (c1 >= 0 && lex_is_digit(c1)) {
        if (c2 < 0) weight -= 100;
        else if (lex_is_digit(c2) && c3 < 0) weight -= 10;
    }
    // Counts how often each character came up. Repeats lower the weight, as a class gains nothing
    // from naming a character twice.
    int seen[256] = {};
    int prev = 0;
    char name[TOKEN_TEXT_SIZE];
    for (const char *p = s; p < e; p++) {
        int ch = (u8)*p, next = byte_at(p + 1), counted = ch;
        switch (ch) {
        case '$':
        case '&':
            weight -= seen[ch] * 10;
            if (next >= 0 && lex_is_alnum(next)) {
                const char *after = lex_ident(p, e, name);
                // A variable name speaks for a subscript, and strongly so if the symbol already
                // exists: $i gives 2 - 3 - 100 = -101 when known and -11 when not.
                weight -= symbol_lookup(name, 0) ? 100 : 10;
                seen[counted]++;
                prev = counted;
                p = after;  // the loop then passes over one more character
                continue;
            }
            if (ch == '$' && one_of("[#!%*<>()-=", next)) {
                int after_next = byte_at(p + 2);
                weight -= after_next < 0 || one_of("])} =", after_next) ? 10 : 1;
            }
            break;
        case '\\':
            // Escapes are counted in a slot of their own, which also becomes prev, so a following
            // - is not taken for a range starting at a backslash.
            counted = 254;
            if (next < 0 || one_of("wds", next)) weight += 100;
            else if (seen['\''] || seen['"']) weight += 1;
            else if (one_of("rnftb", next)) weight += 40;
            else if (lex_is_digit(next)) {
                weight += 40;
                while (p + 1 < e && lex_is_digit((u8)p[1])) p++;
            }
            break;
        case '-':
            if ((next >= 0 && next > prev) || next == '\\') {
                if (prev == 0 || one_of("aA01! ", prev)) weight += 30;
                if (one_of("zZ79~", next)) weight += 30;
            } else {
                weight -= 1;
            }
            [[fallthrough]];
        default:
            if (lex_is_alpha(ch) && next >= 0 && lex_is_alpha(next)) {
                bool bare;
                const char *after = classify_word(p, e, &bare);
                // Two letters in a row may start a word. If the lexer reads it as something other
                // than a bare name, such as an operator, the text is taken for an expression.
                if (!bare) weight -= 150;
                if (after > p) p = after;  // the loop then passes over one more character
            }
            if (ch == prev + 1) weight += 5;
            weight -= seen[ch];
            break;
        }
        seen[counted]++;
        prev = counted;
    }
    return weight;
}

// In a run-time pattern a subscript may be a repetition count or a character class, given
// back to the pattern: open is the bracket, after the position after its partner.
static bool pattern_gives_back(const char *open, const char *after) {
    // If the scan ended without a closing bracket, close equals after. A brace is then never given
    // back, while a square bracket is weighed up to the end of the text.
    const char *close = after > open + 1 && (after[-1] == ']' || after[-1] == '}') ? after - 1 : after;
    const char *p = open + 1;
    if (*open == '{') {
        if (close == after || p >= close || !lex_is_digit((u8)*p)) return false;
        p++;
        if (p < close && *p == ',') p++;
        while (p < close && lex_is_digit((u8)*p)) p++;
        return p == close;
    }
    // True leaves the bracket in the pattern as plain text, so that only the variable before it is
    // interpolated.
    return class_weight(p, close) >= 0;
}

// Scans a subscript from its opening bracket; returns the position after its partner.
static const char *scan_subscript(const char *s, const char *end) {
    // One depth counter serves both bracket kinds, so for [$h{'a'}] it goes 1, 2, 1, 0 and the
    // scan stops after the last bracket.
    int depth = 0;
    char name[TOKEN_TEXT_SIZE];
    do {
        char c = *s;
        if (c == '[' || c == '{') {
            depth++;
            s++;
        } else if (c == ']' || c == '}') {
            depth--;
            s++;
        } else if (c == '\'' || c == '"') {
            // Quoted text is skipped whole, so that a bracket inside a hash key does not change
            // the depth.
            const char *q = s + 1;
            while (q < end && *q != c) q++;
            if (q >= end) fatal_error("Unterminated string");
            s = q + 1;
        } else if (c && strchr("$%&*@", c)) {
            // The name is passed over as a unit, so punctuation belonging to a variable name is
            // not counted as a bracket or quote.
            s = lex_ident(s, end, name);
        } else {
            s++;
        }
    } while (depth > 0 && s < end);
    if (s > end) fatal_error("Unmatched brackets in string");
    return s;
}

// ---------------------------------------------------------------------------------------
// interp_compile

void interp_compile(Scalar *string) {
    // Builds two texts side by side: the template, and a list holding one expression for each $a
    // in the same order. For Hi $x! the template is Hi $a! and the list text ends up as ($x,$$);
    // which parse_list turns into a tree. The order must match, because interp_run pairs them by
    // position alone.
    if (string->flags & SCALAR_INTERP) return;
    scalar_to_string(string);
    const char *text = string->text ? string->text : "";
    // s is the scan position and t the start of plain text not yet copied. Each branch that writes
    // an escape first copies t up to s, then moves t past what it consumed.
    const char *s = text, *end = text + string->length, *t = s;
    bool pattern = pattern_mode && *pattern_mode;
    bool case_opened = false;
    Scalar *tmpl = scalar_new(string->length + 8);
    scalar_set_text(tmpl, "", 0);
    Scalar *list = scalar_new(16);
    scalar_set_text(list, "", 0);
    char name[TOKEN_TEXT_SIZE];
    while (s < end) {
        char c = *s;
        // Escapes are handled before variables, so an escaped $ never reaches the variable branch.
        // Backslash pairs outside this set stay in the template as they are.
        if (c == '\\' && s + 1 < end && s[1] && strchr("$@[{\\]}lLuUE", s[1])) {
            append(tmpl, t, (size_t)(s - t));
            char d = s[1];
            if (lex_is_alpha((u8)d)) {
                append(tmpl, "$c", 2);
                if (d != 'E') case_opened = true;
            } else {
                // A pattern keeps its backslash, so that the regex compiler still sees the
                // character as escaped; the template for \$ is then a backslash followed by $b$.
                // For \@ the backslash is dropped in both modes.
                if (pattern && d != '@') append_byte(tmpl, '\\');
                append(tmpl, "$b", 2);
            }
            append_byte(tmpl, d);
            s += 2;
            t = s;
            continue;
        }
        if (pattern && c == '$' && s + 1 < end && s[1] && strchr(pattern_mode, s[1])) {
            append(tmpl, t, (size_t)(s - t));
            append(tmpl, "$b$", 3);
            append_byte(tmpl, s[1]);
            s += 2;
            t = s;
            continue;
        }
        if ((c == '$' || c == '@') && s + 1 < end) {
            // For $#name the identifier starts at the #, while s stays on the $, so that the whole
            // $#name is copied into the list.
            const char *sigil = s;
            if (c == '$' && s[1] == '#' && s + 2 < end && (lex_is_alpha((u8)s[2]) || s[2] == '_'))
                sigil = s + 1;
            const char *after = lex_ident(sigil, end, name);
            // Braces end the name explicitly, so no subscript is looked for after them: ${x}[1]
            // gives the value of $x followed by the plain text [1].
            bool braced = sigil[1] == '{';
            if (c == '@') {
                Symbol *sym = symbol_lookup(name, 0);
                bool hash = after < end && *after == '{';
                if (!sym || !(hash ? symbol_hash(sym) != nullptr : symbol_array(sym) != nullptr)) {
                    s++;  // no such array: the @ is plain text
                    continue;
                }
            }
            append(tmpl, t, (size_t)(s - t));
            append(tmpl, "$a", 2);
            // Every element brings a leading comma; the first one is later overwritten by the
            // opening parenthesis.
            append_byte(list, ',');
            const char *sub_end = after;
            if (!braced && after < end && (*after == '[' || *after == '{')) {
                Symbol *sym = symbol_lookup(name, 0);
                // A bracket is a subscript only if an array, or for a brace a hash, of that name
                // exists when the string is first evaluated. Otherwise it stays plain text after
                // the scalar.
                if (sym && (*after == '[' ? symbol_array(sym) != nullptr : symbol_hash(sym) != nullptr)) {
                    try {
                        sub_end = scan_subscript(after, end);
                    } catch (Unwind &) {
                        scalar_free(list);
                        scalar_free(tmpl);
                        throw;
                    }
                    if (pattern && pattern_gives_back(after, sub_end)) sub_end = after;
                }
            }
            // An array or slice must yield a single value for its single $a, so it is joined with
            // the $" separator.
            if (c == '@') append(list, "join($\",", 8);
            if (braced) {
                append(list, s, (size_t)(sigil - s) + 1);
                append(list, name, strlen(name));
            } else {
                append(list, s, (size_t)(sub_end - s));
            }
            if (c == '@') append_byte(list, ')');
            s = sub_end;
            t = s;
            continue;
        }
        s++;
    }
    append(tmpl, t, (size_t)(end - t));
    // A region's case is applied only when the next one opens, so a closing escape is needed for
    // the last region to take effect.
    if (case_opened) append(tmpl, "$cE", 3);
    OpNode *expr = nullptr;
    if (list->length) {
        list->text[0] = '(';
        // The extra $$ makes at least two elements, so that even a single variable is parsed as
        // the LIST node parse_list insists on.
        scalar_append_string(list, ",$$);");
        try {
            expr = parse_list(list);
        } catch (Unwind &) {
            scalar_free(list);
            scalar_free(tmpl);
            throw;
        }
        // The dummy $$ at the end is dropped; what it owns goes with it, as the tree's
        // own free no longer sees it.
        Operand &dummy = expr->arg[expr->count];
        u16 kind = dummy.kind & A_MASK;
        if (kind == A_EXPR || kind == A_LEXPR) free_expression(dummy.p.node);
        dummy = Operand{};
        expr->count--;
    }
    scalar_free(list);
    // From here the string holds the template instead of its source text and owns the tree, which
    // is null if nothing was interpolated. The flag must be set with them, as it tells interp_run
    // and later compile calls how to read both fields.
    scalar_take(string, tmpl);
    string->flags |= SCALAR_INTERP;
    string->number_valid = 0;
    string->value.pointer = expr;
}
