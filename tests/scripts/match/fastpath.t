# The shortcuts that decide matches without the regex executor: the scan for a constant,
# the anchored constant test, the check string with its usefulness count, the position
# hint, and the switch to normal evaluation when a shortcut stops paying off. Results must
# be those of the full match before and after each switch.
# Catches a shortcut that decides a match differently from the full regex executor.

=== a constant found by the scan is the match
# The match variables are set from the scan.
--- script
while (<STDIN>) {
    print "[$`|$&|$']" if /needle/;
    print "neg $.\n" unless /needle/;
}
--- stdin
hay needle hay
no match here
needle
--- stdout nonl
[hay |needle| hay
]neg 2
[|needle|
]

=== the scan finds the constant but the pattern needs the executor
# Every line has the constant; only some complete the pattern, also after more than a
# hundred lines in a row where the scan decided nothing.
--- script
for $i (1..300) {
    $l = ($i % 50 == 0) ? "foo x foo$i" : "foo x foo";
    print "$i " if $l =~ /foo\d+/;
    print "[$&]" if $l =~ /o\d/;
}
print "\n";
--- stdout
50 [o5]100 [o1]150 [o1]200 [o2]250 [o2]300 [o3]

=== the position hint with a constant that starts later in the match
# The constant the scan looks for stands two characters into the match.
--- script
for $s ("xxabc", "zzzx-abc", "abc", "x-ab x-abc") {
    print $s =~ /x.abc/ ? "[$&]" : "[-]";
}
print "\n";
--- stdout
[xxabc][x-abc][-][x-abc]

=== anchored constants
# ^ with a constant is a prefix test; with $* it is a scan for the constant.
--- script
@l = ("abc", "xabc", "ab", "ab1", "x\nab2");
for (@l) { print /^ab/ ? 1 : 0; }
print " ";
for (@l) { print /^ab\d/ ? 1 : 0; }
print " ";
$* = 1;
for (@l) { print /^ab\d/ ? 1 : 0; }
print "\n";
--- stdout
10110 00010 00011

=== a statement's scan that decides nothing turns to the start string
# Every line holds the pattern's longest constant, so its scan never decides; after a
# hundred uses the statement scans for the constant every match starts with instead. The
# counts, the negated test and the match variables stay what the full match gives.
--- script
$n = 0; $not = 0; $last = "";
for ($i = 0; $i < 400; $i++) {
    $line = ($i % 10 == 0 ? "WARN x" : "INFO x") . " latency_ms=" . ($i * 37 % 10000);
    $n++ if $line =~ /WARN.*latency_ms=[0-9][0-9][0-9]/;
    $not++ if $line !~ /WARN.*latency_ms=[0-9][0-9][0-9]/;
    if ($line =~ /WARN.*latency_ms=([0-9]+)/) { $last = $1; }
}
print "$n $not $last\n";
$line = "INFO WARN y latency_ms=12345";
print $line =~ /WARN.*latency_ms=[0-9][0-9][0-9]/ ? "match\n" : "no match\n";
--- stdout
39 361 4430
match

=== a check string that keeps failing to decide is dropped
# In list context no statement shortcut applies; the pattern's own check string passes
# every subject, the executor rejects them, and the results stay right after it is gone.
--- script
$hits = 0;
for $i (1..400) {
    $s = $i % 100 ? "key=" : "key=$i";
    @v = ($s =~ /key=(\d+)/);
    $hits++ if @v;
    print "$v[0] " if @v;
}
print "$hits\n";
--- stdout
100 200 300 400 4

=== substitution shortcuts
# The check string rejects most subjects before the executor; the hint starts it at the
# constant.
--- script
for $i (1..250) {
    $s = $i % 100 ? "abc" : "abc x9 end";
    $n += ($s =~ s/x\d/Y/);
    print "$s\n" if $i % 100 == 0;
}
print "$n\n";
--- stdout
abc Y end
abc Y end
2

=== a compile-once pattern takes a shortcut after its first use
# The statement's condition is chosen again once the pattern is constant; the results stay
# those of the first compilation.
--- script
@lines = ("a needle", "hay", "needle2", "other");
for $p ("needle", "other") {
    for $l (@lines) { print "$l|" if $l =~ /$p/o; }
    for $l (@lines) { print "$l|" if $l =~ /$p\d/o; }
}
print "\n";
--- stdout
a needle|needle2|needle2|a needle|needle2|needle2|
