# eval of a string: compiled and run while the script runs; errors of either kind end
# only the eval, their message in $@, and the script goes on. What a failed text had
# parsed, and the names it cleared, are released (leak-checked under the sanitizers).
# Catches an error that escapes the eval, a stale cached text, and leaked trees.

=== a syntax error leaves undef and the message naming (eval) in $@
# Each error of the text is collected, one after the other, with its line in the text.
--- script
$r = eval "\$a = 1 + ;\n\$b = );\n";
print defined $r ? "defined\n" : "undef\n";
print $@;
print "still running\n";
--- stdout
undef
parse error in file (eval) at line 1, next 2 tokens "+ ;"
parse error in file (eval) at line 2, next 2 tokens "= )"
still running

=== die inside the text
# A text ending in a newline is kept exactly; otherwise the position is the line of the
# text, in the file (eval).
--- script
eval 'die "plain\n"'; print "[$@]";
eval "\n\ndie 'deep'"; print "[$@]";
$r = eval 'die'; print defined $r ? "defined" : "undef", " [$@]";
--- stdout nonl
[plain
][deep at (eval) line 3.
]undef [Died at (eval) line 1.
]

=== a run-time error inside the text is caught like die
--- script
@a = eval '&nowhere(1); 5';
print scalar(@a), " [$@]";
--- stdout nonl
0 [Undefined subroutine "main'nowhere" called at (eval) line 1.
]

=== the value is that of the last statement executed and $@ is emptied
--- script
$@ = "old";
$v = eval '$x = 4; if ($x > 3) { "big" } else { "small" }';
print "$v [$@]\n";
@l = eval '(1, 2, 3)';
print scalar(@l), ": @l\n";
$n = eval q{$y = 2; $y * 21};
print "$n\n";
--- stdout
big []
3: 1 2 3
42

=== failure gives the empty list in list context
--- script
@l = eval 'die "x\n"';
print scalar(@l), "\n";
@l = eval '1 +;';
print scalar(@l), "\n";
--- stdout
0
0

=== eval without an argument compiles $_
--- script
$_ = 'print "from \$_\n"; 7';
$r = eval;
print "$r\n";
--- stdout
from $_
7

=== the text compiles in the package of the statement that runs it
--- script
package Foo;
$v = "foo's";
sub run { eval $_[0]; }
package main;
$v = "main's";
print &Foo'run('"$v\n"');
eval 'sub made { "made in main" }';
&Foo'run('sub made { "made in Foo" }');
print &made, "|", &Foo'made, "\n";
--- stdout
foo's
made in main|made in Foo

=== the package declared inside the text ends with it
--- script
eval 'package Other; $w = 1;';
$w = 2;
print "$Other'w $w\n";
--- stdout
1 2

=== nested evals each catch their own errors
--- script
$r = eval q|
    $in = eval 'die "inner\n"; 1';
    print "inner gave ", defined $in ? "a value" : "undef", ": $@";
    die "outer\n";
|;
print "outer gave ", defined $r ? "a value" : "undef", ": $@";
print eval q|eval q(eval '"three deep"')|, "\n";
--- stdout
inner gave undef: inner
outer gave undef: outer
three deep

=== an eval that succeeds leaves $@ empty though an eval inside it failed
# The outer eval caught nothing: its caller must not see the inner one's message. A value
# taken from $@ inside the eval survives the emptying.
--- script
$r = eval { eval { die "inner block\n" }; 'block ok' };
print "$r [$@]\n";
$r = eval q{ eval 'die "inner text\n"'; 'text ok' };
print "$r [$@]\n";
$r = eval { eval q{ 1 +; }; 'mixed ok' };
print "$r [$@]\n";
$r = eval { eval { die "kept\n" }; $@ };
print "$r[$@]\n";
eval { eval { die "inner\n" }; die "outer: $@" };
print $@;
--- stdout
block ok []
text ok []
mixed ok []
kept
[]
outer: inner

=== subroutines defined in a nested text outlive its statements
--- script
for $i (1, 2) {
    $k = $i;
    eval q| eval 'sub deep { "deep " . $k }'; 1 |;
}
print &deep, "\n";
--- stdout
deep 2

=== the same text run again at the outermost level is compiled once
# The once-only pattern in the cached statements stays spent; a different text in between
# makes the first one compile anew with a fresh pattern.
--- script
$t = '"x" =~ ?x? ? "y" : "n"';
$other = '0';
for (1 .. 3) { print eval $t; }
print "\n";
eval $other;
for (1 .. 2) { print eval $t; }
print "\n";
--- stdout
ynn
yn

=== only the outermost level uses the cache
# Inside an eval block the text is compiled every time, so the pattern is always fresh.
--- script
$t = '"x" =~ ?x? ? "y" : "n"';
eval { for (1 .. 3) { print eval $t; } };
print "\n";
--- stdout
yyy

=== a cached text that fails at run time is compiled again
--- script
# The once-only pattern shows whether the statements are new.
$t = '$n++; $m = "x" =~ ?x? ? "y" : "n"; die "odd$m\n" if $n % 2; "even$m\n"';
for (1 .. 4) { $r = eval $t; print defined $r ? $r : $@; }
--- stdout
oddy
eveny
oddn
eveny

=== a constant text is compiled once and then runs as a block
# Compiling again would define the subroutine again, which -w reports.
--- args
-w {script}
--- script
for (1 .. 3) { eval 'sub again { 1 }'; print eval '"x" =~ ?x? ? "y" : "n"'; }
print "\n";
$s = 'sub again2 { 1 }';
for (1 .. 2) { eval $s; }
$one = "1;"; eval $one; eval $s;
--- stdout
ynn
--- stderr
Subroutine again2 redefined at (eval) line 1.

=== a constant text with a syntax error is compiled each time it runs
--- script
for (1 .. 2) { eval '1 +;'; print length($@) > 0 ? "error\n" : "none\n"; }
--- stdout
error
error

=== __END__ in a text ends it
--- script
$r = eval "\$q = 3; __END__ this is ( not code";
print "$r $q\n";
--- stdout
3 3

=== last inside the text leaves the eval, a labelled last the enclosing loop
--- script
for $i (1 .. 2) { $r = eval 'last; 5'; print defined $r ? "value" : "undef", "[$@] "; }
print "\n";
OUTER: for $i (1 .. 3) { eval 'last OUTER;'; print "not reached\n"; }
print "done\n";
--- stdout
undef[] undef[] 
done

=== the caller's match variables survive a match inside the text
--- script
"abc" =~ /(b)/;
eval '"xyz" =~ /(y)/; print "inside: $1\n"';
print "after: $1 $&\n";
--- stdout
inside: y
after: b b

=== a text stopped by its tenth error or a bad pattern frees what it had parsed
# Under the leak checker a fatal error that leaves the parse midway must not lose the
# statements and expressions already on the parser's stacks.
--- script
$t = "";
for ($i = 0; $i < 12; $i++) { $t .= "\$a = (1 + (2 * \$b[3] ;\n"; }
eval $t;
print "1: $@";
eval '$x = 1 + (2 * /a(/);';
print "2: $@";
eval '$y = (3 + 4 * 5 +';
print "3: $@";
--- stdout
1: (eval) has too many errors.
2: /a(/: unmatched () in regexp at (eval) line 1.
3: parse error in file (eval) at line 1, next 2 tokens "+;"

=== an eval whose text fails to parse frees the elsif it had built
# Leak-checked under the sanitizers: the chain the failed text built is released.
--- script
for ($i = 0; $i < 3; $i++) { eval q|{ { 1; } elsif (2) { 3; } else { 4; }|; }
print $@ ne "" ? "failed\n" : "parsed\n";
--- stdout
failed

=== glob cleared by an eval string ends after the eval's statements are gone
# The clearing runs when the eval ends, after its statements were freed. The slots *x
# and *y had before are dropped unreleased, so only unsound memory use is reported here.
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
$r = eval q|*x = ""; $x = 1; die "out\n";|;
print defined $r ? "value" : "undef", ": $@";
eval q|*y = ""; @y = (1, 2);|;
print scalar(@y), "\n";
--- stdout
undef: out
0

=== an interpolated text that fails to compile leaves nothing behind
# The statements parsed after the error are freed with the rest of the failed text, also
# when the text is one the eval cache would have kept (leak-checked under the sanitizers).
--- script
for $c (0, 1, 'x') {
    eval "&$c; print 'ran ';";
    print $@ ? "failed\n" : "compiled\n";
}
$c = 'y';
eval "print 'a' ; &$c + ; print 'b';";
print $@ ? "failed\n" : "compiled\n";
--- stdout
failed
failed
failed
failed

=== an error in a built-in library call inside an eval text leaves the calling statement current
--- script
$r = "1,2";

$v = eval(eval "\$i = &pal'GetImage($r);") || warn "after the inner eval";
print "done\n";
--- stdout
done
--- stderr
after the inner eval at script.wk line 3.
