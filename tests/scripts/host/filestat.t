# stat, lstat and the file tests over the stat cache, the `_` handle that reuses it, and
# the text/binary test of -T and -B.

=== stat gives thirteen fields of the real status
--- file f
12345
--- script
@st = stat("f");
print scalar(@st), " fields, size $st[7], links $st[3], uid ", $st[4] == $< ? "mine" : "other", "\n";
print "regular: ", ($st[2] & 0170000) == 0100000 ? "yes" : "no", "\n";
@d = stat(".");
print "inode differs: ", $d[1] != $st[1] ? "yes" : "no", ", same device: ", $d[0] == $st[0] ? "yes" : "no", "\n";
print "blocks known: ", $st[11] > 0 ? "yes" : "no", "\n";
$t = time;
print "modified lately: ", ($t - $st[9] < 3600 && $st[9] <= $t) ? "yes" : "no", "\n";
open(F, "f") || die;
@h = stat(F);
print "handle: ", scalar(@h), " fields, size $h[7], same inode ", $h[1] == $st[1] ? "yes" : "no", "\n";
--- stdout
13 fields, size 6, links 1, uid mine
regular: yes
inode differs: yes, same device: yes
blocks known: yes
modified lately: yes
handle: 13 fields, size 6, same inode yes

=== a failed stat gives the empty list or false, and _ then fails too
--- script
@st = stat("missing");
print "list: ", scalar(@st), "\n";
$ok = stat("missing");
print "scalar: [", $ok, "]\n";
print "-e _: [", -e _, "] -f _: [", -f _, "]\n";
$r = -e _;
print defined($r) ? "defined\n" : "undef\n";
@h = stat(NOTOPEN);
print "unopened handle: ", scalar(@h), "\n";
--- stdout
list: 0
scalar: []
-e _: [] -f _: []
undef
unopened handle: 0

=== file types and sizes by name
--- file empty
--- file full
abc
--- file d/x
--- script
for $t ("empty", "full", "d", "missing") {
    $size = -s $t;
    $size = "some" if $t eq "d" && $size > 0;  # a directory's size is the file system's
    print "$t: e=", -e $t ? 1 : 0, " f=", -f $t ? 1 : 0, " d=", -d $t ? 1 : 0,
        " z=", -z $t ? 1 : 0, " s=", defined($size) ? $size : "undef", "\n";
}
system("mkfifo", "fifo");
print "fifo: p=", -p "fifo" ? 1 : 0, " f=", -f "fifo" ? 1 : 0, "\n";
print "full: p=", -p "full" ? 1 : 0, " S=", -S "full" ? 1 : 0, " b=", -b "full" ? 1 : 0,
    " c=", -c "full" ? 1 : 0, "\n";
print "null device: c=", -c "/dev/null" ? 1 : 0, " f=", -f "/dev/null" ? 1 : 0, "\n";
--- stdout
empty: e=1 f=1 d=0 z=1 s=0
full: e=1 f=1 d=0 z=0 s=4
d: e=1 f=0 d=1 z=0 s=some
missing: e=0 f=0 d=0 z=0 s=undef
fifo: p=1 f=0
full: p=0 S=0 b=0 c=0
null device: c=1 f=0

=== permission bits, special bits and owners
# -r, -w and -x read the owner bits of the mode, whoever runs the script.
--- file f
--- script
chmod 0400, "f";
print "0400: r=", -r "f" ? 1 : 0, " w=", -w "f" ? 1 : 0, " x=", -x "f" ? 1 : 0,
    " R=", -R "f" ? 1 : 0, " W=", -W "f" ? 1 : 0, " X=", -X "f" ? 1 : 0, "\n";
chmod 0300, "f";
print "0300: r=", -r "f" ? 1 : 0, " w=", -w "f" ? 1 : 0, " x=", -x "f" ? 1 : 0, "\n";
chmod 07644, "f";
print "07644: u=", -u "f" ? 1 : 0, " g=", -g "f" ? 1 : 0, " k=", -k "f" ? 1 : 0, "\n";
chmod 0644, "f";
print "0644: u=", -u "f" ? 1 : 0, " g=", -g "f" ? 1 : 0, " k=", -k "f" ? 1 : 0, "\n";
print "owned: o=", -o "f" ? 1 : 0, " O=", -O "f" ? 1 : 0, "\n";
print "ids: ", ($< == $> ? "same" : "differ"), "\n";
--- stdout
0400: r=1 w=0 x=0 R=1 W=0 X=0
0300: r=0 w=1 x=1
07644: u=1 g=1 k=1
0644: u=0 g=0 k=0
owned: o=1 O=1
ids: same

=== a test on a handle, then _ reuses that status
--- file big
0123456789
--- file small
x
--- script
open(F, "big") || die;
print -f F ? "file" : "not a file", " ", -s _, "\n";
@st = stat(_);
print "stat _: $st[7]\n";
print -s "small", " then _ is small: ", -s _, "\n";
print "closed handle: [", -f NOTOPEN, "]\n";
--- stdout
file 11
stat _: 11
2 then _ is small: 2
closed handle: []

=== -l reads the link itself and -l on _ needs an lstat before it
--- file target
--- script
system("ln", "-s", "target", "link");
system("ln", "-s", "nowhere", "dangling");
print "link: ", -l "link" ? 1 : 0, " target: ", -l "target" ? 1 : 0,
    " dangling: ", -l "dangling" ? 1 : 0, " e of dangling: ", -e "dangling" ? 1 : 0, "\n";
@l = lstat("link");
@s = stat("link");
print "lstat differs from stat: ", $l[1] != $s[1] ? "yes" : "no", "\n";
lstat("link");
print "after lstat: ", -l _ ? 1 : 0, "\n";
stat("link");
eval { -l _; };
print $@;
eval { -l STDIN; };
print $@;
--- stdout
link: 1 target: 0 dangling: 1 e of dangling: 0
lstat differs from stat: yes
after lstat: 1
The stat preceding -l _ wasn't an lstat at script.wk line 11.
You can't use -l on a filehandle at script.wk line 13.

=== -T and -B read the first block
# 52 odd bytes in 512 make a block binary (520 > 512), 51 leave it text; one zero byte
# makes any block binary; an empty file is both.
--- script
sub make { open(F, ">$_[0]") || die; print F $_[1]; close(F); }
&make("empty", "");
&make("text", "plain text\n\twith tabs\r\n\f\e\b");
&make("odd52", ("\001" x 52) . ("a" x 460));
&make("odd51", ("\001" x 51) . ("a" x 461));
&make("zero", "text" . "\0" . ("a" x 100));
&make("high", "\200\201\202");
for $f ("empty", "text", "odd52", "odd51", "zero", "high", ".") {
    print "$f: T=", -T $f ? 1 : 0, " B=", -B $f ? 1 : 0, "\n";
}
$m = -T "missing";
print "missing: ", defined($m) ? "defined" : "undef", "\n";
print "then _: ", -e _ ? 1 : 0, "\n";
-T "text";
print "_ after -T: ", -s _, "\n";
open(F, "text");
eval { -T F; };
print $@;
--- stdout
empty: T=1 B=1
text: T=1 B=0
odd52: T=0 B=1
odd51: T=1 B=0
zero: T=0 B=1
high: T=0 B=1
.: T=0 B=1
missing: undef
then _: 0
_ after -T: 26
-T and -B not implemented on filehandles at script.wk line 17.

=== the ages -M, -A and -C count days back from the script's start
--- file old
--- script
utime($^T - 86400, $^T - 86400, "old");
print "M=", -M "old", " A=", -A "old", "\n";
utime($^T - 43200, $^T - 43200, "old");
print "half: ", -M "old", "\n";
print "C is recent: ", -C "old" < 1 ? "yes" : "no", "\n";
--- stdout
M=1 A=1
half: 0.5
C is recent: yes

=== -t tells whether a handle is a terminal
--- script
print "stdin: [", -t STDIN, "] default: [", -t, "] number: [", -t "0", "]\n";
open(F, "script.wk");
print "file: [", -t F, "] unopened: [", -t NOPE, "]\n";
--- stdout
stdin: [] default: [] number: []
file: [] unopened: []

=== -t on a terminal
--- tty
--- script
print STDERR "stdin: ", -t STDIN ? 1 : 0, " default: ", (-t) ? 1 : 0, " by number: ", -t "0" ? 1 : 0, "\n";
--- stderr
stdin: 1 default: 1 by number: 1

=== warnings for a name with a newline and for unopened handles
--- args
-w script.wk
--- script
$x = -e "bad\nname";
$x = -f NOTOPEN;
$x = -T NOTOPEN;
@st = stat("bad\nname");
print scalar(@st), "\n";
--- stdout
0
--- stderr
Unsuccessful stat on filename containing newline at script.wk line 1.
Stat on unopened file <NOTOPEN> at script.wk line 2.
Test on unopened file <NOTOPEN> at script.wk line 3.
Unsuccessful stat on filename containing newline at script.wk line 4.

=== open puts the opened file's status where _ reads it
--- file nine
123456789
--- script
stat("script.wk");
open(F, "nine") || die;
print -s _, "\n";
--- stdout
10

=== every file test answers the same for an open handle as for its name
# -l, -T and -B refuse handles; every other test reads the handle's own status.
--- file f
some text
--- script
chmod 04751, "f";
open(F, "f") || die;
for $t ("r", "w", "x", "o", "R", "W", "X", "O", "e", "z", "s", "f", "d", "p", "S", "b",
        "c", "u", "g", "k", "M", "A", "C") {
    $by_name = eval "-$t 'f'";
    $by_handle = eval "-$t F";
    print "-$t differs: [$by_name] [$by_handle]\n" if $by_name ne $by_handle;
    $answers .= $by_name ? "1" : "0" unless $t eq "M" || $t eq "A" || $t eq "C";
}
print "$answers\n";
for $t ("l", "T", "B") {
    eval "-$t F";
    print $@;
}
--- stdout
11111111101100000100
You can't use -l on a filehandle at (eval) line 1.
-T and -B not implemented on filehandles at (eval) line 1.
-T and -B not implemented on filehandles at (eval) line 1.
