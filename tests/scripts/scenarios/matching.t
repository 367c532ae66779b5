# Matching and substitution as text jobs use them: $* with multi-line strings, s///g with
# groups over whole-file input, the match variables, and patterns built from variables.
# Catches interpolation or multi-line matching going wrong inside whole-file jobs.

=== global substitution with groups over a whole file
--- script
undef $/;
$_ = <STDIN>;
$n = s/(\w+)=(\d+)/$2=$1/g;
print "$n\n";
$c = s/^#.*\n//g;
print "$c\n$_";
$* = 1;
$c = s/^#.*\n//g;
print "$c\n$_";
$* = 0;
$c = s/\n(\d)/ $1/g;
print "$c [$_]\n";
--- stdin
# header
a=1 b=22
# mid
c=3
--- stdout
3
1
1=a 22=b
# mid
3=c
1
1=a 22=b
3=c
1 [1=a 22=b 3=c
]

=== anchors with and without $*
--- script
$text = "first line\nsecond line\nthird";
print "1 no\n" unless $text =~ /^second/;
print "2 no\n" unless $text =~ /line$/;
print "3 $1\n" if $text =~ /(\w+)$/;
print "4 no\n" unless $text =~ /line.second/;
$* = 1;
print "5 yes\n" if $text =~ /^second/;
print "6 $1\n" if $text =~ /^(\w+) line$/;
@all = ();
$pos = $text;
while ($pos =~ /^(\w+)/) { push(@all, $1); $pos = $'; }
print "7 @all\n";
$* = 0;
print "8 yes\n" if "abc\n" =~ /c$/;
--- stdout
1 no
2 no
3 third
4 no
5 yes
6 first
7 first second third
8 yes

=== match variables
--- script
$_ = "key: value here";
/:\s*/;
print "[$`][$&][$']\n";
if (/(\w+): (\w+)/) { print "[$1][$2][$+]\n"; }
"b" =~ /(a)|(b)/;
print "[$1][$2][$+]\n";
($k, $v) = "name=wick" =~ /(\w+)=(\w+)/;
print "$k $v $&\n";
"zzz" =~ /q(x)/;
print "kept: $&\n";
@none = "zzz" =~ /(q)/;
print scalar(@none), "\n";
$x = "aaa" =~ /a/;
print "$x\n";
--- stdout
[key][: ][value here]
[key][value][value]
[][b][b]
name wick name=wick
kept: name=wick
0
1

=== substitution modifiers and results
--- script
$_ = "The cat sat on the mat";
s/at/[$&]/g; print "$_\n";
$_ = "a1b22c333"; s/\d+/length($&)/ge; print "$_\n";
$_ = "Hello there"; s/HELLO/bye/i; print "$_\n";
$_ = "banana"; $n = s/a/X/; print "$n $_\n";
$_ = "banana"; $n = s/a/X/g; print "$n $_\n";
$_ = "banana"; $n = s/a/XYZ/g; print "$n $_\n";
$_ = "abc"; $n = s/x*/-/g; print "$n $_\n";
$_ = "abcabc"; /b/; $n = s//B/g; print "$n $_\n";
$_ = "xyz"; $r = s/q/r/; print "[$r]\n";
$path = "/usr/local/bin";
($dir = $path) =~ s#/[^/]*$##;
print "$dir|$path\n";
$_ = "a.b.c"; s/\./\\./g; print "$_\n";
$_ = "x"; s/x/\$1 $&/; print "$_\n";
$v = "one two"; $v =~ s/(\w+) (\w+)/$2 $1/; print "$v\n";
@list = ("a1", "b2"); foreach (@list) { s/\d/#/; } print "@list\n";
--- stdout
The c[at] s[at] on the m[at]
a1b2c3
bye there
1 bXnana
3 bXnXnX
3 bXYZnXYZnXYZ
4 -a-b-c-
2 aBcaBc
[0]
/usr/local|/usr/local/bin
a\.b\.c
$1 x
two one
a# b#

=== patterns built from variables
--- script
$pat = 'b+';
print "1\n" if "abbbc" =~ /a${pat}c/;
$word = "a.c";
print "2\n" if "abc" =~ /$word/;
$sep = ":";
print join("|", split(/$sep/, "p:q:r")), "\n";
@words = ('cat', 'dog');
foreach $w (@words) { $n = 0; $n++ while "cat dog cat" =~ /\b$w\b/ && $n < 1; print "$w $n\n"; }
$re = "(\\d+)-(\\d+)";
print "$2 $1\n" if "range 10-20" =~ /$re/;
$i = "I"; print "3\n" if "fish" =~ /$i/i;
$str = "x"; print "4\n" unless "abc" =~ /$str/;
--- stdout
1
2
p|q|r
cat 1
dog 1
20 10
3
4

=== interpolation of elements, slices and names
--- script
@a = ('x', 'y', 'z'); %h = ('key', 'val', 'two words', 2);
$x = 'scalar'; $i = 2;
print "$a[1] $a[$i] $a[-1] $a[$i-1] $a[0]$a[1]\n";
print "$h{key} $h{'two words'} ${x}s @a[0,1] @a $#a\n";
print "[$nope[1]] [@nothing] user\@host ${x}[1]\n";
@y = (5, 6); print "[$y[1]]\n";
print "\u\LHELLO world\E \Uab\Ecd x\lYZ\n";
$_ = "the quick fox"; s/(\w+)/\u$1/g; print "$_\n";
$n = 3; print "$n items cost \$${n}0\n";
print "Total: $h{key}s; array: $a[1]x\n";
$_ = "line"; print "it is $_.\n";
--- stdout
y z z y xy
val 2 scalars x y x y z 2
[[1]] [@nothing] user@host scalar[1]
[6]
Hello world ABcd xyZ
The Quick Fox
3 items cost $30
Total: vals; array: yx
it is line.

=== end anchors next to interpolated variables
--- script
$x = "ab"; $y = "cd";
foreach $s ("ab", "xab", "abx", "cd", "cdx") {
    $r = "";
    $r .= "1" if $s =~ /^$x$/;
    $r .= "2" if $s =~ /$x$|^$y/;
    $r .= "3" if $s =~ /($x)$/;
    $r .= "4" if $s =~ /(b$)/;
    $r .= "5" if $s =~ /^($x|$y)x/;
    print "$s:$r\n";
}
@a = ("q"); $i = 0;
print "element\n" if "q" =~ /^$a[$i]$/;
$h{k} = "z";
print "count after a hash element\n" if "zz" =~ /^$h{k}{2}$/;
--- stdout
ab:1234
xab:234
abx:5
cd:2
cdx:25
element
count after a hash element

=== $* with paragraph records and anchored patterns
--- script
$* = 1; $/ = "";
open(F, "para.txt");
while (<F>) { print "para $.\n" if /^foo/; }
close(F);
open(F, "para.txt");
while (<F>) { $n++ if /^foo \d$/; }
print "exact lines: $n\n";
$x = "zfoo"; print "not at a line start\n" unless $x =~ /^foo/;
$_ = "x\nfoo\n"; print "whole line\n" if /^foo$/;
--- file para.txt
bar
foo 1

foo 2
x

none
foox
--- stdout
para 1
para 2
para 3
exact lines: 2
not at a line start
whole line
