# Scripts that do not compile: the parse error report with its context, the absorption of
# errors that follow too closely, the tenth-error stop, construction errors, constant
# division by zero and regex syntax errors. A text with errors never runs, and what its
# parse had built is freed (leak-checked under the sanitizers).
# Catches a wrong message or position, a run after errors, and trees leaked on failure.

=== non-associative operators do not chain
# Each line holds one error; at least three tokens are shifted between two errors, so
# every one is reported, with the two tokens around the error as context.
--- args
-c {script}
--- script
$a == $b == $c;
$a < $b < $c;
$a .. $b .. $c;
++$x++;
--- stderr
parse error in file script.wk at line 1, next 2 tokens "$b =="
parse error in file script.wk at line 2, next 2 tokens "$b <"
parse error in file script.wk at line 3, next 2 tokens "$b .."
parse error in file script.wk at line 4, next 2 tokens "$x++"
script.wk had compilation errors.
--- status
255

=== without c the run is aborted
--- args
{script}
--- script
print "never printed\n";
$a == $b == $c;
--- stderr
parse error in file script.wk at line 2, next 2 tokens "$b =="
Execution of script.wk aborted due to compilation errors.
--- status
255

=== an error close to the previous one is absorbed
# Only two tokens are shifted after the first error before the ")": no second report.
--- args
-c {script}
--- script
1 == 2 == 3; 4 ) ;
--- stderr
parse error in file script.wk at line 1, next 2 tokens "2 =="
script.wk had compilation errors.
--- status
255

=== an error three tokens after the previous one is reported
--- args
-c {script}
--- script
1 == 2 == 3; $x = 4 ) ;
--- stderr
parse error in file script.wk at line 1, next 2 tokens "2 =="
parse error in file script.wk at line 1, next 2 tokens "4 )"
script.wk had compilation errors.
--- status
255

=== the tenth error stops the compilation
# Eleven erroneous lines: ten reports, then the stop; the eleventh is never reached.
--- args
-c {script}
--- script
$a == $b == $c;
$a == $b == $c;
$a == $b == $c;
$a == $b == $c;
$a == $b == $c;
$a == $b == $c;
$a == $b == $c;
$a == $b == $c;
$a == $b == $c;
$a == $b == $c;
$a == $b == $c;
--- stderr
parse error in file script.wk at line 1, next 2 tokens "$b =="
parse error in file script.wk at line 2, next 2 tokens "$b =="
parse error in file script.wk at line 3, next 2 tokens "$b =="
parse error in file script.wk at line 4, next 2 tokens "$b =="
parse error in file script.wk at line 5, next 2 tokens "$b =="
parse error in file script.wk at line 6, next 2 tokens "$b =="
parse error in file script.wk at line 7, next 2 tokens "$b =="
parse error in file script.wk at line 8, next 2 tokens "$b =="
parse error in file script.wk at line 9, next 2 tokens "$b =="
parse error in file script.wk at line 10, next 2 tokens "$b =="
script.wk has too many errors.
--- status
255

=== end of input inside a block
# The parser cannot recover at the end of input: one report, and the compilation fails.
--- args
-c {script}
--- script
if ($x) {
    print "unclosed\n";
--- stderr
parse error in file script.wk at line 3, at EOF
script.wk had compilation errors.
--- status
255

=== errors in later statements are reported after recovery
# Recovery resumes at the next ";": statements after an error still compile and their
# own errors are reported.
--- args
-c {script}
--- script
$x = ;
$y = 1;
$z = 2 3;
print "fine\n";
--- stderr
parse error in file script.wk at line 1, next 2 tokens "= ;"
parse error in file script.wk at line 3, next 2 tokens "2 3"
script.wk had compilation errors.
--- status
255

=== an unterminated multi-line string is hinted at
--- args
-c {script}
--- script
$s = "one
two" $t;
--- stderr re
parse error in file script\.wk at line 2, .*
  \(Might be a runaway multi-line "" string starting on line 1\)
script\.wk had compilation errors\.
--- status
255

=== assignments to what cannot be assigned
--- args
-c {script}
--- script
"abc" = 1;
$a + 1 = 2;
"abc" =~ s/a/b/;
--- stderr
Illegal item (LITERAL) as lvalue in file script.wk at line 1, next 2 tokens "1;"
Illegal expression (ADD) as lvalue in file script.wk at line 2, next 2 tokens "2;"
Illegal lvalue in file script.wk at line 3, next 2 tokens "s/a/b/;"
script.wk had compilation errors.
--- status
255

=== division and modulus by a constant zero
--- args
-c {script}
--- script
$x = 1 / 0;
$y = 7 % 0;
--- stderr
Illegal division by constant zero in file script.wk at line 1, next 2 tokens "0;"
Illegal modulus of constant zero in file script.wk at line 2, next 2 tokens "0;"
script.wk had compilation errors.
--- status
255

=== regex syntax errors stop at once
# A constant pattern is compiled while the script is read; its errors are fatal.
--- args
-c {script}
--- script
$ok = $x =~ /fine/;
$x =~ /a)/;
print "never reached\n";
--- stderr
/a)/: unmatched () in regexp at script.wk line 2.
--- status
255

=== more regex syntax errors
--- args
-c {script}
--- script
$x =~ s/(a*)*/b/;
--- stderr
/(a*)*/: regexp *+ operand could be empty at script.wk line 1.
--- status
255

=== an unclosed character class
--- args
-c {script}
--- script
@f = split(/[abc/, $s);
--- stderr
/[abc/: unmatched [] in regexp at script.wk line 1.
--- status
255

=== a repeat count error has no pattern prefix
--- args
-c {script}
--- script
$x =~ /a{3,2}/;
--- stderr
Can't do {n,m} with n > m at script.wk line 1.
--- status
255

=== a search pattern must end on its line
# The scanner reports the pattern; the failed token is then a parse error as well.
--- args
-c {script}
--- script
$x =~ m/abc
def/;
--- stderr re
Search pattern not terminated in file script\.wk at line 1, .*
parse error in file script\.wk at line \d, .*script\.wk had compilation errors\.
--- status
255

=== a parser stack overflow is reported
# Three hundred nested parentheses exhaust the 300-entry stacks.
--- args
-c {script}
--- script
$x = ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))));
--- stderr re
parser stack overflow in file script\.wk at line 1, .*
script\.wk had compilation errors\.
--- status
255

=== using is reserved and no statement accepts it
--- args
-c {script}
--- script
using;
--- stderr re
parse error in file script\.wk at line 1, .*
script\.wk had compilation errors\.
--- status
255

=== crypt is refused at compile time
--- args
-c {script}
--- script
$x = crypt("pw", "ab");
--- stderr re
The crypt\(\) function is unimplemented due to excessive paranoia\. in file script\.wk at line 1, .*
script\.wk had compilation errors\.
--- status
255

=== an elsif after a bare block is freed when the parse fails
# Leak-checked under the sanitizers: the chain built before the error is released.
--- script
{ { 1; } elsif (2) { 3; } else { 4; }
--- stderr
parse error in file script.wk at line 2, at EOF
Execution of script.wk aborted due to compilation errors.
--- status
255

=== an assignment to a pattern whose scan failed
# Once leaked what the failed scan had built; leak-checked under the sanitizers.
--- script
$x = / 1 0;
 = 7 % 0;
--- stderr
Search pattern not terminated in file script.wk at line 1, next 2 tokens "="
Illegal modulus of constant zero in file script.wk at line 2, next 2 tokens "0;"
Execution of script.wk aborted due to compilation errors.
--- status
255
