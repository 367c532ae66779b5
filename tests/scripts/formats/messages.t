# The messages of formats: syntax errors of the picture and values lines at compile time,
# and the fatal errors of a values line at its first use, which name the values line.

=== a format without its final dot
--- script
format STDOUT =
@<<
$x
--- stderr
Format not terminated in file script.wk at line 4, at EOF
Execution of script.wk aborted due to compilation errors.
--- status
255

=== a picture line with fields needs a values line
--- script
format STDOUT =
@<< @>>
.
print "not run\n";
--- stderr
Missing values line in file script.wk at line 3, at EOF
Execution of script.wk aborted due to compilation errors.
--- status
255

=== old-style values must be variables or quoted strings, and the error is given once
--- script
format STDOUT =
@<< @<<
$x foo bar
.
print "not run\n";
--- stderr
Please use commas to separate fields in file script.wk at line 3, at EOF
Execution of script.wk aborted due to compilation errors.
--- status
255

=== more values than fields
--- script
format STDOUT =
first
@<< @<<
$x, $y, $z
.
print "before\n";
write;
--- stdout
before
--- stderr
Too many field values at script.wk line 4.
--- status
255

=== fewer values than fields
--- script
format STDOUT =
@<< @<< @<<
$x, $y
.
write;
--- stderr
Not enough field values at script.wk line 3.
--- status
255

=== a ^ field needs something it can assign to
--- script
format STDOUT =
@<< ^<<
$x, "constant"
.
eval { write; };
print "caught: $@";
$x = "it";
format OTHER =
^<<<
$h{"k"} . "x"
.
$~ = "OTHER";
write;
print "expression results are assignable\n";
--- stdout
caught: ^ field requires scalar lvalue at script.wk line 3.
x
expression results are assignable

=== a values line that does not compile is a fatal error of write
--- script
format STDOUT =
@<<
$x +* 2
.
eval { write; };
print "caught: $@";
write;
--- stdout
caught: Invalid component in string or format at script.wk line 3.
--- stderr
Invalid component in string or format at script.wk line 3.
--- status
255

=== the statement after a format reports its own line
--- script
format STDOUT =
text
.
$y = 1 / $z;
--- stderr
Illegal division by zero at script.wk line 4.
--- status
255
