# How the compile step meets the switches: -c reports, the wrapping of -n -p -a -l, -e
# scripts, -x extraction, -d, -w warnings, and a valid script without -c.
# Catches a wrapping or switch that changes what compiles, or a -c that runs.

=== n p a and l wrap the script in a loop
--- args
-n -a -l -c {script}
--- script
print $F[0] if /foo/;
next if /^#/;
last line if $. > 10;
--- stderr
script.wk syntax OK

=== p wraps with a continue block that prints
--- args
-p -c {script}
--- script
s/a/b/;
--- stderr
script.wk syntax OK

=== e lines are one script
# The report names the temporary file, which is gone afterwards.
--- args
-c -e 'print "one\n";' -e 'if ($x) {' -e '  print "two\n";' -e '}'
--- stderr re
wk\w+ syntax OK

=== x skips the lines before the wick line
--- args
-x -c {script}
--- script
Some mail header
and a body line ( that would not parse
#!/usr/bin/wick
print "from here on\n";
--- stderr
script.wk syntax OK

=== d compiles with the debugger symbols and hooks
--- args
-d -c {script}
--- script
sub f { 1; }
&f(1);
do f();
$x = 1; $y = 2;
if ($x) { $y = 3; }
--- stderr
script.wk syntax OK

=== w warns about lower-case bare words only
# A statement that is a lower-case bare word may clash with a future reserved word;
# a capitalised word or a handle name does not warn.
--- args
-w -c {script}
--- script
foo;
Bar;
print STDERR;
--- stderr
"foo" may clash with future reserved word at script.wk line 1.
script.wk syntax OK

=== a valid script without c compiles and runs quietly
# Nothing is printed and the exit status is 0.
--- args
-e '$x = 1;'
