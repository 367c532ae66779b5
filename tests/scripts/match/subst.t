# s///: the count, once and with g, the in-place and the general replacement methods,
# empty matches, match variables in the replacement, i and o, run-time patterns, $*.
# Catches a replacement method that miscounts, moves text wrongly or loses the subject's text.

=== once and everywhere
# A replacement no longer than the match is made in place, a longer one in a new string;
# both give the same results.
--- script
$_ = "banana"; $n = s/a/X/; print "$_ $n\n";
$_ = "banana"; $n = s/a/X/g; print "$_ $n\n";
$_ = "banana"; $n = s/a/XYZ/g; print "$_ $n\n";
$_ = "banana"; $n = s/an/A/g; print "$_ $n\n";
$_ = "banana"; $n = s/na$/!/; print "$_ $n\n";
$_ = "aaa"; $n = s/a//g; print "[$_] $n\n";
--- stdout
bXnana 1
bXnXnX 3
bXYZnXYZnXYZ 3
bAAa 2
bana! 1
[] 3

=== the in-place method moves the shorter side
# A match near the front moves the front, one near the end moves the tail.
--- script
$_ = "hello"; s/h//; print "$_|";
$_ = "hello"; s/o//; print "$_|";
$_ = "hello"; s/el/E/; print "$_|";
$_ = "hello"; s/ll/L/; print "$_|";
$_ = "abcdefgh"; s/b/X/; s/g/Y/; print "$_|";
$_ = "front"; s/fr//; $_ .= "+tail"; print "$_\n";
--- stdout
ello|hell|hElo|heLo|aXcdefYh|ont+tail

=== empty matches with g
# The replacement goes between every byte and at both ends, never looping; a subject of
# length 5 gets 6 replacements.
--- script
$_ = "abcde"; $n = s/x*/-/g; print "$_ $n\n";
$_ = "abcde"; $n = s/x*//g; print "$_ $n\n";
$_ = "abc"; $n = s/b*/-/g; print "$_ $n\n";
$_ = ""; $n = s/^/>/; print "$_ $n\n";
$_ = "ab"; $n = s/$/!/g; print "$_ $n\n";
--- stdout
-a-b-c-d-e- 6
abcde 6
-a--c- 4
> 1
ab! 1

=== no match
# Nothing changes and the count is 0; !~ gives 1 when nothing was replaced.
--- script
$_ = "abc"; $n = s/x/y/; print "$_ [$n]\n";
$_ = "abc"; $r = ($_ !~ s/x/y/); print "[$r]\n";
$_ = "abc"; $r = ($_ !~ s/b/y/); print "[$r] $_\n";
--- stdout
abc [0]
[1]
[] ayc

=== groups and match variables in the replacement
--- script
$_ = "John Smith"; s/(\w+) (\w+)/$2, $1/; print "$_\n";
$x = "one two"; $x =~ s/(\w+)/<$1>/g; print "$x\n";
$x = "one two"; $x =~ s/(\w+)/\1\1/g; print "$x\n";
$_ = "x1y2"; s/(\d)/[$&]/g; print "$_\n";
$_ = "abc"; s/b/($`$')/; print "$_\n";
$_ = "abc"; s/b/Z/; print "[$&] [$`] [$']\n";
$_ = "k=v"; s/(\w)=(\w)/$2=$1/; print "$_ $1 $2\n";
--- stdout
Smith, John
<one> <two>
oneone twotwo
x[1]y[2]
a(ac)c
[b] [a] [c]
v=k k v

=== modifiers i, o and run-time patterns
--- script
$_ = "aAaA"; s/a/x/gi; print "$_\n";
$p = "o"; $_ = "foo"; s/$p/0/g; print "$_\n";
for $p ("a", "b") { $_ = "abc"; s/$p/_/o; print "$_|"; }
print "\n";
$_ = "a.b.c"; s/\./-/g; print "$_\n";
$_ = "XxX"; s/x/y/; print "$_\n";
--- stdout
xxxx
f00
_bc|_bc|
a-b-c
XyX

=== anchors and multi-line substitution
--- script
$_ = "aaa"; s/^a/b/g; print "$_\n";
$* = 1; $_ = "a\na\n"; s/^a/b/g; print $_; $* = 0;
$_ = "a\na\n"; s/^a/b/g; print $_;
--- stdout
baa
b
b
b
a

=== the subject becomes text
# A number that was substituted reads as its new text.
--- script
$_ = 5; s/5/6/; print $_ + 1, "\n";
$x = 1.5; $x =~ s/\./,/; print "$x\n";
--- stdout
7
1,5
