# m// and ?...?: results in scalar and list context, the g, i and o modifiers, run-time
# patterns, the empty pattern, the match variables after success and failure, and $*.
# Catches wrong results in either context and match variables left stale or lost.

=== scalar and list results
# Groups come back as a list; without groups a match is true or false; a group that took
# no part gives the empty string; a failed match with groups gives the empty list.
--- script
@g = ("k1=v1" =~ /(\w+)=(\w+)/); print scalar(@g), " $g[0] $g[1]\n";
@n = ("abc" =~ /b/); print scalar(@n), " [@n]\n";
@f = ("abc" =~ /(x)/); print scalar(@f), "\n";
@u = ("ab" =~ /(x)?(b)/); print scalar(@u), " [$u[0]] [$u[1]]\n";
print "abc" =~ /c$/ ? "yes" : "no", " ", "abc" !~ /c$/ ? "yes" : "no", "\n";
--- stdout
2 k1 v1
1 [1]
0
2 [] [b]
yes no

=== global match in list context
# Every whole match without groups, every group of every match with them.
--- script
@a = ("a1b22c333" =~ /\d+/g); print scalar(@a), " @a\n";
@p = ("a=1,b=2" =~ /(\w)=(\d)/g); print "@p\n";
@e = ("abc" =~ /x*/g); print scalar(@e), "\n";
@none = ("abc" =~ /\d/g); print scalar(@none), "\n";
--- stdout
3 1 22 333
a 1 b 2
4
0

=== global match in scalar context resumes
# Each call starts after the previous match; $` is measured from the real start of the
# subject; an empty match moves on by one byte; after a failure the search starts over.
--- script
$_ = "aXbXc";
while (/X/g) { print "[$`|$&|$']"; }
print "\n";
$_ = "abc"; $c = 0;
while (/x*/g) { $c++; }
print "$c\n";
$_ = "aa";
for $i (1..5) { print /a/g ? 1 : 0; }
print "\n";
--- stdout
[a|X|bXc][aXb|X|c]
4
11011

=== a global match whose subject changes between calls
# The resume point is a position in whatever the subject holds now.
--- script
sub word { /\w+/g ? "[$&]" : "none"; }
$_ = "one two three";
print &word, "\n";
$_ = "xyz wv";
print &word, "\n";
$_ = "xy";
print &word, " ", &word, "\n";
--- stdout
[one]
[wv]
none [xy]

=== case folding
# The pattern folds, the variables read the subject as it is.
--- script
print "ABC" =~ /abc/i ? "fold" : "no fold", "\n";
"xAbCx" =~ /b(c)/i; print "$& $1\n";
print "AB" =~ /[a-b]+$/i ? "class $&\n" : "no\n";
print "Hello" =~ /hello/ ? "yes\n" : "case matters\n";
--- stdout
fold
bC C
class AB
case matters

=== run-time patterns and the o modifier
# Interpolated patterns are compiled at each use unless o keeps the first; a $ before |
# or ) stays a pattern anchor.
--- script
$p = "b+"; print "abbbc" =~ /$p/ ? "$&\n" : "no\n";
for $p ("a", "b", "c") { print "abc" =~ /^$p/ ? "y" : "n"; }
print "\n";
for $p ("a", "b", "c") { print "abc" =~ /^$p/o ? "y" : "n"; }
print "\n";
$x = "c"; print "abc" =~ /$x$|z/ ? "anchor\n" : "no\n";
$re = "(\\d+)-(\\d+)"; "tel 12-34" =~ $re; print "$1 $2\n";
--- stdout
bbb
ynn
yyy
anchor
12 34

=== a run-time pattern that does not compile
--- script
$p = "a(b";
"ab" =~ /$p/;
print "not reached\n";
--- stderr
/a(b/: unmatched () in regexp at script.wk line 2.
--- status
255

=== the empty pattern repeats the last successful one
--- script
$_ = "foo bar";
/bar/; /nothing/;
print // ? "reused $&\n" : "no\n";
$_ = "xbarx"; s//-/; print "$_\n";
--- stdout
reused bar
x-x

=== once-only patterns match until reset
--- script
@lines = ("a1", "a2", "b", "a3");
for (@lines) { print "first $_\n" if ?a?; }
reset;
for (@lines) { print "again $_\n" if ?a?; }
--- stdout
first a1
again a1

=== match variables after success and failure
# A failed match leaves the variables of the last success; $+ is the highest group that
# took part.
--- script
"xyz" =~ /(y)/; "xyz" =~ /(q)/;
print "kept [$1] [$&]\n";
"ab" =~ /(a)(b)?(c)?/; print "plus [$+] [$3]\n";
"abc" =~ /(x)|b/; print defined($1) ? "defined\n" : "undefined\n";
$s = "hello world"; $s =~ /o w/;
$s = "changed";
print "[$`][$&][$']\n";
--- stdout
kept [y] [y]
plus [b] []
undefined
[hell][o w][orld]

=== a match without groups leaves the digit variables undefined
# Whatever the subject (a constant in either quotes, a folded expression, a variable, an
# interpolated string, a number), a successful match becomes the source of $1: without a
# group 1, $1 is undefined. A failed match leaves the last success in place. (The script
# names none of the variables of the whole match, which would keep every match's text.)
--- script
$x = "abc";
$1 = 'stored'; 'abc' =~ /b/; print defined($1) ? 'def' : 'undef', "\n";
$1 = 'stored'; "abc" =~ /b/; print defined($1) ? 'def' : 'undef', "\n";
"q" =~ /(q)/; ('a' . 'bc') =~ /b/; print defined($1) ? 'def' : 'undef', "\n";
"q" =~ /(q)/; $x =~ /b./; print defined($1) ? 'def' : 'undef', "\n";
"q" =~ /(q)/; "a$x" =~ /ab/; print defined($1) ? 'def' : 'undef', "\n";
"q" =~ /(q)/; 345 =~ /4/; print defined($1) ? 'def' : 'undef', "\n";
"q" =~ /(q)/; @l = ('abc' =~ /c/); print defined($1) ? 'def' : 'undef', " @l\n";
"q" =~ /(q)/; 'abc' =~ /x/; print defined($1) ? "def $1" : 'undef', "\n";
--- stdout
undef
undef
undef
undef
undef
undef
undef 1
def q

=== a match decided by a statement's fast test is the source of the variables
# The scan for a constant and the anchored compare stand for the match: $1 is undefined
# after them.
--- script
$x = "xabcx";
"q" =~ /(q)/; print "$1\n";
if ($x =~ /abc/) { print defined($1) ? "def $1\n" : "undef\n"; }
"q" =~ /(q)/; print "$1\n";
if ($x =~ /^xab/) { print defined($1) ? "def $1\n" : "undef\n"; }
"q" =~ /(q)/; print "$1\n";
print "found\n" if $x =~ /bc/;
print defined($1) ? "def $1\n" : "undef\n";
--- stdout
q
undef
q
undef
q
found
undef

=== the fast tests set the whole-match variables
# With $&, $` and $' in the script the fast tests give them the subject's parts, and $1
# is still undefined after them.
--- script
$x = "xabcx";
"q" =~ /(q)/; print "$1\n";
if ($x =~ /abc/) { print "[$`|$&|$'] ", defined($1) ? "def $1\n" : "undef\n"; }
"q" =~ /(q)/; print "$1\n";
if ($x =~ /^xab/) { print "[$`|$&|$'] ", defined($1) ? "def $1\n" : "undef\n"; }
$x = "changed"; print "[$`|$&|$']\n";
--- stdout
q
[x|abc|x] undef
q
[|xab|cx] undef
[|xab|cx]

=== a back-reference inside its own repeated group
# The reference reads the group's tentative start and end: the start of the pass being
# tried and the end of the previous pass. A pass that starts where the previous one ended
# sees the group empty; a group opened again further on gives no text and the reference
# fails; a group of an abandoned alternative is never seen.
--- script
"abab" =~ /(a|b\1)+/; print "[$&] [$1]\n";
"abcbc" =~ /(a|b\1c)+/; print "[$&] [$1]\n";
"acbac" =~ /((b\2|a)c)+/; print "[$&] [$1] [$2]\n";
print "xabb" =~ /(a(b)x|ab)\2/ ? "match\n" : "no match\n";
"aabaa" =~ /(a+)b\1/; print "[$&] [$1]\n";
$_ = "abab"; s/(a|b\1)+/<$1>/; print "$_\n";
--- stdout
[abab] [b]
[abcbc] [bc]
[ac] [ac] [a]
no match
[aabaa] [aa]
<b>

=== group variables survive a change of the subject
# The text the variables read belongs to the match, not to the variable.
--- script
$line = "key=value";
($k) = ($line =~ /(\w+)=/);
$line = "x" x 200;
print "$k $1\n";
$_ = "abc"; /(b)/g; $_ = "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"; print "$1\n";
--- stdout
key key
b

=== multi-line matching with $*
# Without $* ^ is only the start and $ the end or before a final newline.
--- script
$_ = "a\nb\n";
print /^b/ ? 1 : 0, /a$/ ? 1 : 0, /b$/ ? 1 : 0, "\n";
$* = 1;
print /^b/ ? 1 : 0, /a$/ ? 1 : 0, /b$/ ? 1 : 0, "\n";
--- stdout
001
111

=== matching a studied subject
--- script
$_ = "the quick brown fox"; study;
print /brown/ ? "1" : "0", /fox$/ ? "1" : "0", /cat/ ? "1" : "0", /(q\w+)/ ? $1 : "-", "\n";
--- stdout
110quick

=== undefined subjects
# A variable never set and an element that does not exist read as the empty string.
--- script
print $u =~ /x/ ? 1 : 0, $u =~ /^$/ ? 1 : 0, $a[5] =~ /x/ ? 1 : 0, $a[5] =~ /^$/ ? 1 : 0, "\n";
@f = split(/,/, $a[3]); $n = ($a[4] =~ tr/a//); print scalar(@f), " $n\n";
$w =~ s/^/x/; print "$w\n";
--- stdout
0101
0 0
x
