# Long subjects and deeply nested patterns: the executor's backtracking state lives on
# the heap, so long runs match, and a pattern that would need more state than the limit
# stops with a clear fatal error instead of exhausting memory or the machine stack.
# Catches backtracking that overflows the machine stack or grows memory without bound.

=== long subjects match
--- script
$s = "a" x 30000; $s .= $s;
print length($s), "\n";
print $s =~ /^(a|b)*$/ ? "all [$1]\n" : "no\n";
print $s =~ /^(a|b)*c/ ? "c\n" : "no c\n";
$t = "ab" x 30000;
print $t =~ /^((ab)|(a)|(b))*$/ ? "pairs [$2]\n" : "no\n";
@f = split(/b/, $t); print scalar(@f), "\n";
$t =~ s/a/x/g; print substr($t, 0, 6), " ", $t =~ tr/x//, "\n";
--- stdout
60000
all [a]
no c
pairs [ab]
30000
xbxbxb 30000

=== a deeply nested group repeated over a long subject
--- script
$s = "a" x 30000; $s .= $s;
$p = ("(" x 200) . "a" . (")" x 200) . "*\$";
print $s =~ /$p/ ? "match\n" : "no match\n";
--- stderr re
/\(+a\)+\*\$/: regexp too complex: backtrack limit exceeded at script.wk line 3\.
--- status
255

=== the same nesting over a short subject matches
--- script
$p = ("(" x 200) . "a" . (")" x 200) . "*\$";
print "aaaa" =~ /$p/ ? "match [$1] [$200]\n" : "no match\n";
--- stdout
match [a] [a]

=== the longest strings
# A string of 65534 bytes is split, matched, substituted and translated whole; a result
# one byte longer than a string can hold stops the program.
--- script
$s = "a" x 30000; $s .= $s; $s .= "b" x 5534;
print length($s), "\n";
@f = split(/,/, $s); print length($f[0]), "\n";
($t = $s) =~ s/(b)/X/; print length($t), "\n";
@g = ($s =~ /(a+)/); print length($g[0]), "\n";
@h = split(/(b)/, $s); print scalar(@h), "\n";
$n = ($s =~ tr/a/c/); print "$n\n";
($t = $s) =~ s/b/XY/;
print "not reached\n";
--- stdout
65534
65534
65534
60000
11068
60000
--- stderr
Allocation too large: 10000
--- status
1

=== a pattern that backtracks exponentially is never run on a subject without its literal
# The literal every match must contain is looked for first, by matching and by split.
--- script
$s = "a" x 40;
print $s =~ /(a+)+b/ ? "match\n" : "no match\n";
@f = split(/(a+)+b/, $s); print scalar(@f), "\n";
$t = $s; $n = ($t =~ s/(a+)+b/x/g); print $n + 0, "\n";
--- stdout
no match
1
0
