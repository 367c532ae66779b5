# The lexer's and the scanners' own messages under -c: warnings that let the compilation
# go on, reported syntax errors that are counted (the script is then not run), and fatal
# errors that stop at once. Each names the script position.
# Catches a message with the wrong text or position, and a fatal error that goes on.

=== warnings leave the script compilable
# The ambiguity warning names the operator (also when the sign is written against it);
# a lone backslash and an unknown byte are skipped with a warning.
--- args
-c {script}
--- script
$x = sin -1;
$y = sin - 1;
$z = cos-1;
$w = \ 2;
$v = 1;
--- stderr
Warning: Use of "sin" without parens is ambiguous at script.wk line 2.
Warning: Use of "cos" without parens is ambiguous at script.wk line 3.
Spurious backslash ignored at script.wk line 4.
Unrecognized character \001 ignored at script.wk line 5.
script.wk syntax OK

=== warnings given only under w
# A parenthesised first argument of print followed by more than ; | or } is read as the
# whole argument list; a second definition replaces the first.
--- args
-w -c {script}
--- script
print ("a"), "b";
print ("a");
sub f { 1; }
sub f { 2; }
--- stderr
print (...) interpreted as function at script.wk line 1.
Subroutine f redefined at script.wk line 4.
script.wk syntax OK

=== reported errors are counted and compilation goes on
# A bad octal digit, an unterminated pattern (whose failed token is also a parse error),
# and a format without its values line or with fields run together are all reported.
--- args
-c {script}
--- script
$x = 09;
$y = m/abc
format STDOUT =
@<<< @>>>
$a + $b
.
format STDERR =
@<<
.
--- stderr
Illegal octal digit in file script.wk at line 1, next 2 tokens "="
Search pattern not terminated in file script.wk at line 2, next 2 tokens "="
parse error in file script.wk at line 2, next 2 tokens "= m/abc
"
Please use commas to separate fields in file script.wk at line 5, at EOF
Missing values line in file script.wk at line 9, at EOF
script.wk had compilation errors.
--- status
255

=== a format body must end
--- args
-c {script}
--- script
format STDOUT =
@<<< @>>>
--- stderr
Format not terminated in file script.wk at line 3, at EOF
script.wk had compilation errors.
--- status
255

=== no comma after a handle of print
--- args
-c {script}
--- script
$ok = 1;
print STDOUT, "x";
--- stderr
No comma allowed after filehandle at script.wk line 2.
--- status
255

=== no comma after the subroutine name of sort
--- args
-c {script}
--- script
@a = sort byname, @b;
--- stderr
No comma allowed after subroutine name at script.wk line 1.
--- status
255

=== sort needs its list
--- args
-c {script}
--- script
@a = sort;
--- stderr
sort is now a reserved word at script.wk line 1.
--- status
255

=== a loop variable needs its dollar sign
--- args
-c {script}
--- script
foreach x (1, 2) { }
--- stderr
Missing $ on loop variable at script.wk line 1.
--- status
255

=== an input operator must close on its line
--- args
-c {script}
--- script
$line = <STDIN;
--- stderr
Unterminated <> operator at script.wk line 1.
--- status
255

=== a string that never ends names the line it began on
--- args
-c {script}
--- script
$a = 1;
if ($a) { print "x
}
--- stderr
EOF in string at script.wk line 2.
--- status
255

=== a here-document without its terminator
--- args
-c {script}
--- script
print <<"END";
body
ENDX
--- stderr
EOF in string at script.wk line 1.
--- status
255

=== a substitution whose replacement is missing at the end of the text
# The file ends right after the bracketed pattern: the replacement has no delimiter.
--- args
-c {script}
--- script nonl
s(a)
--- stderr
Substitution replacement not terminated in file script.wk at line 1, at EOF
parse error in file script.wk at line 1, next token "s(a)"
script.wk had compilation errors.
--- status
255

=== a transliteration whose replacement list is missing at the end of the text
--- args
-c {script}
--- script nonl
tr(a)
--- stderr
Translation replacement not terminated in file script.wk at line 1, at EOF
parse error in file script.wk at line 1, next token "tr(a)"
script.wk had compilation errors.
--- status
255

=== y at the end of the text is reported once
# A failed y still hands the parser its token, so no parse error follows (tr, m and s
# hand over a failed token, which the parser reports too).
--- args
-c {script}
--- script nonl
$x = 1; y
--- stderr
Translation pattern not terminated in file script.wk at line 1, next 2 tokens ";"
script.wk had compilation errors.
--- status
255
