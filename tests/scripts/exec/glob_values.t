# *name values: a copy of *x names x by a mark only the interpreter sets, and its text is
# "*package'name". Catches a value taken for a *name by its bytes (text that looks like a
# Symbol's body, forged by a script or read from a file, must stay plain text and never be
# followed as addresses), a *name value whose text shows addresses, a changed value still
# taken for a *name, and *name values that stop aliasing, printing or passing as before.

=== a changed copy of a *name value is plain text
# Aliasing drops the slots of *y unreleased, so the leak report is off.
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
$x = 1; $z = 3;
sub show { *y = $g; print "$_[0] [$g] ", defined($y) ? "alias" : "text", "\n"; }
$g = *x; &show('copy');
$g = *x; chop($g); &show('chop');
$g = *x; $g =~ s/x/z/; &show('s');
$g = *x; $g =~ tr/x/q/; &show('tr');
$g = *x; $g .= "!"; &show('.=');
$g = *x; substr($g, 0, 1) = "#"; &show('substr');
open(F, ">data"); print F "abcdef"; close(F);
$g = *x; open(F, "data"); read(F, $g, 3); close(F); &show('read');
$g = *x; open(F, "data"); sysread(F, $g, 3); close(F); &show('sysread');
$g = *x; $g = "plain"; &show('assign');
$g = *x; $g = 7; &show('number');
$g = *x; substr($g, 8, 8) = "AAAAAAAA"; &show('past the end');
--- stdout
copy [*main'x] alias
chop [*main'] text
s [*main'z] text
tr [*main'q] text
.= [*main'x!] text
substr [#main'x] text
read [abc] text
sysread [abc] text
assign [plain] text
number [7] text
past the end [*main'x] alias

=== text shaped like a Symbol's body is a name, never addresses
# *y = TEXT aliases y to the name in the text ("StB", up to the NUL): the slots y had
# are dropped unreleased, so the leak report is off.
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
$x = 1;
for ($n = 40; $n <= 160; $n++) {
    $f = "StB\0" . ("A" x ($n - 4));
    *y = $f;
    $aliases++ if defined($y) || defined(@y);
    $kept++ if sprintf("%s", $f) eq $f;
    open(N, ">/dev/null"); $printed++ if print N $f; close(N);
    $g = *x; substr($g, 0) = $f; *w = $g;
    $aliases++ if defined($w);
    $h = $f; $h .= ""; *v = $h;
    $aliases++ if defined($v);
}
$StB = 'named';
print "aliases ", $aliases + 0, ", texts $kept, printed $printed, $y $w $v\n";
--- stdout
aliases 0, texts 121, printed 121, named named named

=== lines read from a file that look like a Symbol's body stay text
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
open(F, ">data");
for ($n = 40; $n <= 160; $n++) { print F "StB\0", "B" x ($n - 5), "\n"; }
close(F);
open(F, "data");
open(N, ">/dev/null");
while (<F>) {
    $printed++ if print N $_;
    $kept++ if sprintf("%s", $_) eq $_;
    *z = $_;
    $aliases++ if defined($z);
    chop; *z = $_;
    $aliases++ if defined($z) || defined(@z);
}
print "lines $printed, texts $kept, aliases ", $aliases + 0, "\n";
--- stdout
lines 121, texts 121, aliases 0

=== the text of a *name value holds its name and no addresses
--- script
$x = 1;
$g = *x;
print length($g), " ", substr($g, 1), " ", unpack("H*", $g), "\n";
print length(*x), " ", "" . *x, " ", $g eq *x ? "same" : "different", "\n";
package other;
$h = *thing;
print "$h ", length($h), " ", *main'x, "\n";
package main;
print length($_main{'x'}), " $_main{'x'} ", length((@_main{'x', 'g'})[1]), "\n";
@v = values %_main; ($k, $e) = each %_main; %copy = %_main;
print length($v[0]) < 40 && length($e) < 40 && length($copy{'x'}) < 40 ? "names\n" : "bodies\n";
--- stdout
7 main'x 2a6d61696e2778
7 *main'x same
*other'thing 12 *main'x
7 *main'x 7
names

=== *name values alias, pass, print and loop as before
# Aliasing drops the slots of the assigned names unreleased, so the leak report is off.
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
$x = 1; @x = (1, 2); %x = ('k', 'v');
*y = *x; print "$y @y $y{'k'}\n";
sub show { local(*a) = @_; print "$a @a\n"; $a = 9; }
&show(*x); print "$x $y\n";
$g = *x; *z = $g; print "$z @z\n";
@list = (*x, *y, $g); foreach $v (@list) { print $v, " "; } print "\n";
foreach $v (*x, *z) { *w = $v; print "$w "; } print "\n";
{ local(*x); $x = 'in'; print "$x $y\n"; } print "$x $y\n";
printf("%s %s %s\n", *y, $g, $list[1]);
$h = $g; $k{'g'} = $h; *u = $k{'g'}; print "$u\n";
{ local($g) = 'saved'; } *t = $g; print "$t\n";
--- stdout
1 1 2 v
1 1 2
9 9
9 1 2
*main'x *main'y *main'x 
9 9 
in 9
9 9
*main'x *main'x *main'x
9
9

=== a *name value names a file handle and a sort routine
--- script
$out = *STDOUT;
print $out "to stdout\n";
sub back { $b <=> $a; }
$r = *back;
@s = sort $r (1, 3, 2);
print "@s\n";
--- stdout
to stdout
3 2 1

=== writing into *x itself gives it a name's slots, never stored addresses
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
$x = 1; $StB = 'named';
substr(*x, 8, 8) = "AAAAAAAA";
print "[$x] ", *x, "\n";
$q = 2; $f = "StB\0" . ("C" x 76);
$_main{'q'} = $f;
print "[$q]\n";
--- stdout
[named] *main'x
[named]
