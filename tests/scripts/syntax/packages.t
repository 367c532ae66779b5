# A package declaration names the package of the rest of its block (or file); names are
# then found in that package, and qualified names reach into any package.
# Catches a package switch that outlives its block.

=== a package lasts to the end of its block
--- script
$x = "main";
{
    package Beta;
    $x = "beta";
    sub g { $x; }
    { package Gamma; $x = "gamma"; }
    $y = $x;
}
print "$x ", &Beta'g, " $Beta'y $Gamma'x\n";
sub d { package Delta; $d = 5; }
&d;
print "$Delta'd [$d]\n";
package Q;
$q = 1;
sub Other'f { "other $q" }  # the body still belongs to Q
package main;
print "$Q'q ", &Other'f, " [$q]\n";
--- stdout
main beta beta gamma
5 []
1 other 1 []

=== a package statement inside a block ends with the block
--- script
{ package other; $v = 'o'; }
$v = 'm';
print "$other'v $v\n";
--- stdout
o m
