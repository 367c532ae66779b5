# Switches written on the script's #! line take effect as if given on the command line,
# when that line names wick; the #! line stays line 1 of the script.
# Catches a #! switch ignored, applied when the line does not name wick, or shifting the lines.

=== w on the line turns on warnings for the compilation
--- script
#!/usr/bin/wick -w
foo;
print "ran\n";
--- stdout
ran
--- stderr
"foo" may clash with future reserved word at script.wk line 2.

=== n on the line wraps the script in the input loop
# The line numbers stay those of the file.
--- args
{script} in.txt
--- file in.txt
one
two
--- script
#!wick -n
print "$.: $_";
die "stop" if $. == 2;
--- stdout
1: one
2: two
--- stderr
stop at script.wk line 3, <> line 2.
--- status
255

=== p and l together in one argument print every line with a line end
--- args
{script} in.txt
--- file in.txt
a
b
--- script
#!/usr/bin/wick -pl
$_ .= "!";
--- stdout
a!
b!

=== several letters and the separator switch
# -0 with digits, -a and -n in one run of letters; the run ends at the first space.
--- args
{script} in.txt
--- file in.txt
x y
z w
--- script
#!/usr/local/bin/wick -an012 -w
print $F[1], "\n";
foo;
--- stdout
y
w

=== c on the line only checks the syntax
--- script
#!/usr/bin/wick -c
print "not run\n";
--- stderr
script.wk syntax OK

=== a line that ends the file without a newline
--- script nonl
#!/usr/bin/wick -c
--- stderr
script.wk syntax OK

=== a switch the line may not carry
--- script
#!/usr/bin/wick -s
print "not run\n";
--- stderr
Switch meaningless after -x: -s
--- status
255

=== a line without wick switches is only a comment
--- script
#!/usr/bin/wick
#!/usr/bin/wick -w
foo;
print "quiet\n";
--- stdout
quiet

=== include directories from the line come after the current directory
--- script
#!/usr/bin/wick -Ilib
print join(" ", @INC[$#INC - 1, $#INC]), "\n";
--- stdout
. lib

=== the line's -I must have its directory attached
--- script
#!/usr/bin/wick -I lib
print "not run\n";
--- stderr
No space allowed after -I at script.wk line 1.
--- status
255

=== d on the line puts the debugger text in front of the script
# WICKDB replaces the debugger library's require.
--- env
WICKDB=print "debugger text\n"
--- script
#!/usr/bin/wick -d
print "body\n";
--- stdout
debugger text
body
