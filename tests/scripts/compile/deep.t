# Statements as long as a generated file can make them: left-leaning chains of 200000
# additions. The compiler must report a syntax error at the chain's end and stop normally,
# and a chain too deep to evaluate stops with the machine-stack message.
# Catches recursion over a tree's depth that overflows the machine stack unchecked.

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

=== an operator chain too long for the machine stack stops with a message
# 200000 additions nest one evaluation per operator; the written script is run by the
# interpreter itself through back-quotes.
--- script
open(F, ">long.wk") || die "open: $!";
print F "\$a = 1;\n\$x = \$a";
for ($i = 0; $i < 200000; $i++) { print F " +\n\$a"; }
print F ";\nprint \"not reached\\n\";\n";
close(F);
$out = `$^X long.wk 2>&1`;
print $out =~ /^Recursion too deep: the machine stack is exhausted/ ? "message\n" : "[$out]\n";
print $? ? "failed\n" : "status 0\n";
--- stdout
message
failed
