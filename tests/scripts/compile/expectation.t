# The characters whose meaning depends on whether an operator or a term is expected, in
# both positions, and every punctuation variable, compile under -c.
# Catches a character read as an operator where a term starts, or the other way round.

=== each ambiguous character as operator and as term start
--- args
-c {script}
--- script
$r = $a / 2; $r = /pattern/; $r = ($a) / 2; $r = $h{'k'} / 2; $r = $a[1] / 2;
$r = $a < $b; $r = <STDIN>; $r = $a << 2; $r = <<EOT;
here
EOT
$r = $a % 2; %h = (); $r = $a * 2; *g = *h; $r = $a ** 2;
$r = $a & 1; $r = &f; $r = &f(1); $r = $a && $b; $r = $a ? $b : $c; $r = ?once?;
$r = $a . "x"; $r = .5; $r = $a .. $b; $r = $a - 1; $r = -$a; $r = $a-1; $r = time - 1;
$r = $a x 2; $r = $a x2; $r = $a x= 2; $h{x} = 1; $h{shift} = 2; $h{foo} = 3;
print $r / 2; print /x/ ? 1 : 0; print $fh <STDIN>; print $r < 2; print $fh %h;
print $r % 2; print $fh *g; print $r * 2; print $fh &f; print $r & 1; print $fh .5;
print $r . 5; print $fh -1; print $r - 1; print $r- 1; print $fh +1; print $r + 1;
print $i++, $j--, "\n"; print $fh ++$i; print $fh --$j; print $r, "\n"; print $r; print $r x 2; print $r ? 1 : 0;
print STDOUT $r; print STDOUT; print; print $a{'k'}; print $a[0];
--- stderr
script.wk syntax OK

=== punctuation variables
--- args
-c {script}
--- script
$r = $_ . $0 . $1 . $9 . $& . $` . $' . $+ . $. . $/ . $\ . $, . $; . $" . $! . $@;
$r = $$ . $< . $> . $( . $) . $[ . $] . $? . $* . $# . $% . $= . $- . $~ . $^ . $| . $:;
$r = $^T . $^W . $^P . $^I . $^D . $^F . $^L . $^X . $#a . $#{a} . ${b} . @{c};
--- stderr
script.wk syntax OK
