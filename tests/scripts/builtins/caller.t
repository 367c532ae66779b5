# caller: package, file and line of the calling statement; with a depth also the
# subroutine, whether it had arguments and the context, and @DB'args; frames through the
# debugger's &DB'sub are not counted.

=== caller at the top level is fatal
--- script
print "before\n";
$p = caller;
print "not reached\n";
--- stdout
before
--- stderr
There is no caller at script.wk line 2.
--- status
255

=== the message can be caught by eval
--- script
eval { @c = caller(0); };
print "[$@]", scalar(@c), "\n";
--- stdout
[There is no caller at script.wk line 1.
]0

=== the three values without a depth, the package alone in scalar context
--- script
sub where { @c = caller; print join("|", @c), " ", scalar(caller), "\n"; }
&where;
package Other;
&main'where(1);
--- stdout
main|script.wk|2 main
Other|script.wk|4 Other

=== six values with a depth, and the frames above
--- script
sub inner { for $d (0 .. 3) { @c = caller($d); print "$d: ", scalar(@c), " ", join("|", @c), "\n"; } }
sub outer { &inner; }
package P;
sub top { @r = &main'outer("x"); }
$v = &top(1, 2);
--- stdout
0: 6 main|script.wk|2|main'inner|0|1
1: 6 P|script.wk|4|main'outer|1|1
2: 6 P|script.wk|5|P'top|1|0
3: 0 
--- stderr

=== a depth past the outermost frame gives nothing, also in scalar context
--- script
sub f { @x = caller(5); $y = caller(5); print scalar(@x), " ", defined($y) ? "defined" : "undefined", "\n"; }
&f;
--- stdout
0 undefined

=== @DB'args holds the caller's own argument values
--- script
sub f { @c = caller(0); print "$c[4]: @DB'args\n"; $DB'args[0] = "changed"; }
$a = "one"; $b = "two";
&f($a, $b);
print "$a $b\n";
&f();
--- stdout
1: one two
changed two
1: 
--- stderr

=== frames run through the debugger's subroutine are not counted
--- script
# Depth 0 in f is the frame that entered &DB'sub: its call site and name.
package DB;
sub sub { &$sub; }
package main;
sub f { @c = caller(0); print join("|", @c[0..3]), "\n"; @d = caller(1); print join("|", @d[0..3]), "\n"; @e = caller(2); print scalar(@e), "\n"; }
sub g { &DB'sub; }
$DB'sub = "main'f";
&g;
--- stdout
main|script.wk|6|DB'sub
main|script.wk|8|main'g
0
