# A statement as long as a generated file can make it: a left-leaning chain of 200000
# additions over twenty lines. The compiler must report the error at its end and stop
# normally, without its trees' depth reaching the machine stack.

=== a very long chain is released after a syntax error
--- script
open(OUT, ">deep.wk") || die "cannot write";
print OUT "\$y = \$x\n";
for ($i = 0; $i < 20; $i++) { print OUT " + \$x" x 10000, "\n"; }
print OUT ") ;\n";
close(OUT);
open(CHECK, "$^X -c deep.wk 2>&1 |") || die "cannot run";
print <CHECK>;
--- stdout
parse error in file deep.wk at line 22, next token ")"
deep.wk had compilation errors.
