# Smaller everyday idioms: a table of regex cases, the split forms, hash walks with
# deletion, loop control in -n/-p loops, restarting <>, local $/ and messages that name
# the input line.
# Catches a regression in what a user meets first, across several features at once.

=== a table of regex cases
--- script
sub t {
    local($s, $p, $want) = @_;
    $got = ($s =~ /$p/) ? "[$&]($1,$2,$3)" : "none";
    print "$p on $s: $got\n" if $got ne $want;
    $count++;
}
&t("abcd", '(a|ab)(c|bcd)(d*)', "[abcd](a,bcd,)");
&t("xabcabc", '(abc)+', "[abcabc](abc,,)");
&t("]x", '[]a]', "[]](,,)");
&t("a-", '[a-]+', "[a-](,,)");
&t("12345", '\d{2,}', "[12345](,,)");
&t("foo bar", '\bbar\b', "[bar](,,)");
&t("foobar", '\bbar', "none");
&t("line\n", 'line$', "[line](,,)");
&t("<b>x</b><b>y</b>", '<b>(.*)</b>', "[<b>x</b><b>y</b>](x</b><b>y,,)");
&t("<b>x</b><b>y</b>", '<b>([^<]*)</b>', "[<b>x</b>](x,,)");
&t("Hello", '[h]ELLO', "none");
&t("ab", '^(a|b)*$', "[ab](b,,)");
&t("abab", '(ab){2}', "[abab](ab,,)");
&t("a-b", 'a\Wb', "[a-b](,,)");
&t("a\tb", 'a\Sb', "none");
&t("caat", 'ca{1,2}t', "[caat](,,)");
&t("caaat", 'ca{1,2}t', "none");
&t("x", 'y|', "[](,,)");
&t("aa", '(a)\1', "[aa](a,,)");
&t("b", '(a)|b', "[b](,,)");
&t("A1", '[^\d]\d', "[A1](,,)");
&t("3.14", '^[-+]?\d*\.?\d+$', "[3.14](,,)");
&t("mississippi", '(ss).*\1', "[ssiss](ss,,)");
&t("ab\ncd", 'b$', "none");
&t("foo.txt", '^(.*)\.([^.]*)$', "[foo.txt](foo,txt,)");
&t("{x}", '\{x\}', "[{x}](,,)");
&t("xx", 'x{2}', "[xx](,,)");
$s = "a" x 30;
print "no catastrophic backtracking\n" unless $s =~ /^(a|a)*b/;
print "$count cases\n";
--- stdout
no catastrophic backtracking
27 cases

=== regex syntax errors a user meets
--- script
eval '"aa" =~ /(\w)\1+/;'; print $@;
eval '"aa" =~ /a**/;'; print $@;
eval '$p = "x{3,2}"; "x" =~ /$p/;'; print $@;
--- stdout
/(\w)\1+/: regexp *+ operand could be empty at (eval) line 1.
/a**/: nested *?+ in regexp at (eval) line 1.
Can't do {n,m} with n > m at (eval) line 1.

=== global matches in list and scalar context
--- script
$_ = "aaa bbb ccc";
@w = /(\w+)/g; print "@w\n";
while (/(\w)\1/g) { print "pair $& $1\n"; }
print join(",", "a1b2c3" =~ /(\d)/g), "\n";
$_ = "a=1,b=2"; %h = /(\w)=(\d)/g; print "$h{a}$h{b}\n";
$_ = "a\nb\nc\n"; $* = 1; @l = /^(\w)$/g; print "@l\n"; $* = 0;
--- stdout
aaa bbb ccc
pair aa a
pair bb b
pair cc c
1,2,3
12
a b c

=== split forms
--- script
@l = split(/^/, "a\nb\nc\n"); print scalar(@l), "\n";
@q = split(/(\d)(\d)?/, "a12b3c"); print join("|", @q), "\n";
($a, $b, $c) = split(/:/, "1:2:3:4:5"); print "$c\n";
@r = split(/:/, "1:2:3:4:5", 3); print "$r[2]\n";
$_ = " x y ";
@f = split; print scalar(@f), "[$f[0]]\n";
@f = split(' '); print scalar(@f), "[$f[0]]\n";
@g = split(/ /, " x  y"); print join("|", @g), "\n";
@e = split(/,/, ""); print scalar(@e), "\n";
$n = split(/,/, "x,y,z"); print "$n $_[1]\n";
@t = split(/,/, "a,b,c,,,", -1); print scalar(@t), "\n";
--- stdout
3
a|1|2|b|3||c
3
3:4:5
3[]
2[x]
|x||y
0
3 y
6

=== hash walks with deletion
--- script
%h = ("a", 1, "b", 2, "c", 3, "d", 4);
while (($k, $v) = each %h) { $s += $v; $n++; delete $h{$k} if $v % 2; }
$c = keys %h; print "$s $n $c\n";
$t = 0; foreach (values %h) { $t += $_; } print "$t\n";
($k) = each %h; $c = keys %h; ($k2) = each %h;
print $k eq $k2 ? "keys resets the walk\n" : "no reset\n";
for ($i = 0; $i < 1000; $i++) { $big{"k$i"} = $i; }
$sum = 0; while (($k, $v) = each %big) { $sum += $v; }
$c = keys %big; print "$c $sum\n";
foreach $k (keys %big) { delete $big{$k} if $big{$k} >= 10; }
$c = keys %big; print "$c\n";
%h = (); $c = keys %h; print "$c\n";
--- stdout
10 4 2
6
keys resets the walk
1000 499500
10
0

=== loop control in -p and -n loops
--- args
-pe "next line if /x/; s/^/-/; last line if /stop/;"
--- stdin
a
x
b
stop
c
--- stdout
-a
x
-b

=== -l -a and -p -a together
--- args
-lane "print \"$F[1] $F[0]\";"
--- stdin
one two
three four
--- stdout
two one
four three

=== the <> walk restarts after it ended
--- args
{script} a.txt b.txt
--- script
while (<>) { }
print "$. $ARGV\n";
@ARGV = ("b.txt");
while (<>) { print "again $. $_"; }
print "end $.\n";
print "eof: ", eof() ? 1 : 0, "\n";
--- file a.txt
1
2
--- file b.txt
3
--- stdout
3 b.txt
again 1 3
end 1
eof: 1

=== local $/ slurps inside a subroutine only
--- script
sub slurp { local($/); $x = <STDIN>; }
$l = <STDIN>;
&slurp;
print "[$l][$x]\n";
print "separator restored\n" if $/ eq "\n";
--- stdin
a
b

c
--- stdout
[a
][b

c
]
separator restored

=== die and warn name the input line
--- script
open(F, "in.txt");
$x = <F>; $y = <F>;
warn "two read";
close(F);
warn "closed";
while (<STDIN>) { die "bad line" if /b/; }
--- file in.txt
a
b
--- stdin
a
b
--- stderr
two read at script.wk line 3, <F> line 2.
closed at script.wk line 5.
bad line at script.wk line 6, <STDIN> line 2.
--- status
255

=== read with an offset, seek from the end, closed handles
--- script
open(F, "r.txt");
$b = "xy"; $n = read(F, $b, 2, 5);
print "$n ", length($b), " ", $b eq "xy\0\0\0ab" ? "padded" : $b, "\n";
seek(F, -3, 2); $r = <F>; print "[$r] ", tell(F), "\n";
print "eof\n" if eof(F);
close(F);
$r = print F "x"; print "print to closed: [$r]\n";
print "tell unopened: ", tell(NEVER), "\n";
--- file r.txt
abcdef
--- stdout
2 7 padded
[ef
] 7
eof
print to closed: [0]
tell unopened: -1

=== in-place edit into a subdirectory keeps the mode
--- args
-i.orig -ne "print if /2/; print STDOUT \"saw $_\";" c.conf d.txt
--- file c.conf
k=1
k=2
--- file d.txt
z
--- stdout
saw k=1
saw k=2
saw z
--- after c.conf
k=2
--- after c.conf.orig
k=1
k=2
--- after d.txt
--- after d.txt.orig
z
