# split: every separator loop (white space, lines, one character, a literal string, a
# pattern), limits, trailing empty fields, groups, case folding and the destinations.
# Catches a separator loop that drops or adds fields, or a limit applied wrongly.

=== trailing empty fields and limits
# Without a limit trailing empty fields go; any non-zero limit keeps them; a limit of n
# cuts at most n - 1 fields and leaves the rest in the last one.
--- script
sub show { print scalar(@_), ":", join("|", @_), "\n"; }
&show(split(/,/, "a,b,,c,,"));
&show(split(/,/, "a,b,,c,,", -1));
&show(split(/,/, "a,b,c,d", 2));
&show(split(/x/, "axbxc", 1));
&show(split(/,/, ",a"));
&show(split(/,/, ",,,"));
--- stdout
4:a|b||c
6:a|b||c||
2:a|b,c,d
1:axbxc
2:|a
0:

=== an empty string has no fields
--- script
sub show { print scalar(@_), ":", join("|", @_), "\n"; }
&show(split(/,/, ""));
&show(split(/,/, "", -1));
&show(split(" ", ""));
$n = split(/,/, ""); print "$n\n";
--- stdout
0:
0:
0:
0

=== white space
# A single space skips leading white space and splits on runs; / / and /\s+/ do not skip.
--- script
sub show { print scalar(@_), ":", join("|", @_), "\n"; }
&show(split(" ", "  lead  and \t\n trail  "));
&show(split(" ", "   "));
&show(split(/ /, " a  b"));
&show(split(/\s+/, " x y"));
$_ = "u v w"; @d = split; print "@d\n";
&show(split(" ", " a b c", 2));
--- stdout
3:lead|and|trail
0:
4:|a||b
3:|x|y
u v w
2:a|b c

=== lines
# The pattern ^ splits after every newline, keeping it.
--- script
@l = split(/^/, "l1\nl2\n\nl4");
print scalar(@l), "\n";
for (@l) { print "<$_>"; }
print "\n";
--- stdout
4
<l1
><l2
><
><l4>

=== one character and literal strings
# A folded single letter also splits on the other case.
--- script
sub show { print scalar(@_), ":", join("|", @_), "\n"; }
&show(split(/a/i, "xAyaz"));
&show(split(/A/i, "xAyaz"));
&show(split(/\./, "1.2.3"));
&show(split(/ab/, "1ab2ab3ab"));
&show(split(/AB/i, "1ab2Ab3"));
$s = ","; &show(split($s, "m,n,,"));
&show(split(",", "p,q"));
--- stdout
3:x|y|z
3:x|y|z
3:1|2|3
3:1|2|3
3:1|2|3
2:m|n
2:p|q

=== patterns and groups
# Group texts become extra fields (empty when the group took no part); an empty match at
# the current position is never a separator.
--- script
sub show { print scalar(@_), ":", join("|", @_), "\n"; }
&show(split(/(-)|(\+)/, "1-2+3"));
&show(split(/(,)/, "a,b"));
&show(split(//, "abc"));
&show(split(/b*/, "abbbc"));
&show(split(/[,;] */, "1, 2;3"));
&show(split(/\d/, "a1b2c3"));
--- stdout
7:1|-||2||+|3
3:a|,|b
3:a|b|c
2:a|c
3:1|2|3
3:a|b|c

=== destinations and scalar context
# In scalar context the fields go to @_ and the count is the result; @a = split fills @a
# directly; a list of scalars takes only the fields it needs.
--- script
$n = split(/,/, "p,q,r"); print "$n $_[0] $_[2]\n";
@arr = (1, 2, 3, 4, 5, 6);
@arr = split(/:/, "x:y:z"); print scalar(@arr), " @arr $#arr\n";
($a, $b) = split(/,/, "1,2,3,4"); print "$a $b\n";
@arr = split(/,/, $arr[0] . ",w"); print "@arr\n";
$line = "k=v"; @kv = split(/=/, $line); $count = @kv; print "$count $kv[1]\n";
--- stdout
3 p r
3 x y z 2
1 2
x w
2 v

=== a run-time separator that changes between calls
# Only the single space skips leading white space, each time it is the separator.
--- script
for $sep (" ", ",", " ") { @a = split($sep, " a,b c"); print scalar(@a), ":", join("|", @a), "\n"; }
--- stdout
2:a,b|c
2: a|b c
2:a,b|c

=== white space among bytes a word-at-a-time scan must not take for it
# Random strings of letters, control bytes, high bytes, NUL and every white-space byte,
# fields of all lengths across eight-byte boundaries; the reference walks byte by byte.
--- script
srand(7);
@bytes = ("a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "\001", "\037", "!", "\177",
          "\200", "\377", "\000", " ", "\t", "\n", "\r", "\f", "\013");
$bad = 0;
$fields = 0;
for $round (1 .. 3000) {
    $s = "";
    $n = int(rand(40));
    for (1 .. $n) { $s .= $bytes[int(rand(@bytes))]; }
    @got = split(' ', $s);
    @want = ();
    $f = "";
    $in = 0;
    for $i (0 .. length($s) - 1) {
        $c = substr($s, $i, 1);
        if (index(" \t\n\r\f\013", $c) >= 0) {
            if ($in) { push(@want, $f); $f = ""; $in = 0; }
        } else {
            $f .= $c;
            $in = 1;
        }
    }
    push(@want, $f) if $in;
    $fields += @want;
    $bad++ if @got != @want || join("\000|", @got) ne join("\000|", @want);
}
print "$bad bad of 3000, ", ($fields > 10000 ? "many" : "few"), " fields\n";
--- stdout
0 bad of 3000, many fields

=== a foreach over a white-space split, fields of every length around sixteen bytes
# The fields go into the loop's own array round after round, each in place of the last
# round's: short and long ones, NUL and high bytes, against a byte-by-byte reference.
--- script
srand(11);
@bytes = ("a", "b", "c", "\000", "\377", " ", " ", "\t", "\n");
$bad = 0;
$fields = 0;
$long = 0;
for $round (1 .. 2000) {
    $s = "";
    $n = int(rand(70));
    for (1 .. $n) { $s .= $bytes[int(rand(@bytes))]; }
    $s = "x" x int(rand(20)) . " " . $s if $round % 3 == 0;
    @want = ();
    $f = "";
    $in = 0;
    for $i (0 .. length($s) - 1) {
        $c = substr($s, $i, 1);
        if (index(" \t\n", $c) >= 0) {
            if ($in) { push(@want, $f); $f = ""; $in = 0; }
        } else {
            $f .= $c;
            $in = 1;
        }
    }
    push(@want, $f) if $in;
    $_ = $s;
    $k = 0;
    foreach $w (split(' ')) {
        $bad++ if $k > $#want || $w ne $want[$k] || length($w) != length($want[$k]);
        $long++ if length($w) >= 16;
        $k++;
    }
    $bad++ if $k != @want;
    $fields += $k;
}
print "$bad bad of 2000, ", ($fields > 5000 ? "many" : "few"), " fields, ",
    ($long > 100 ? "many" : "few"), " of 16 bytes or more\n";
--- stdout
0 bad of 2000, many fields, many of 16 bytes or more
