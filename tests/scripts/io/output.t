# Output to handles: print and printf to files, the separators and the number format on a
# file, $| per handle, the warnings of the handle checks, and fcntl and ioctl.
# Catches output lost, a write error not reported, and separators or flushing on the wrong handle.

=== print and printf to a file with $, $\ and $#
--- script
open(F, ">out") || die;
$, = ":";
$\ = "\n";
print F 1, 2;
$, = "";
$\ = "";
$# = "%.2f";
print F 3, " ", 0, "\n";
$# = "";
printf F "%s=%d\n", "n", 42;
close(F);
--- after out
1:2
3.00 0
n=42

=== print yields 1, and 0 when the handle cannot take output
--- file in
x
--- script
open(F, ">out") || die;
$a = print F "x";
open(R, "in") || die;
$b = print R "y";
close(F);
$c = print F "z";
print "[$a] [$b] [$c]\n";
--- stdout
[1] [0] [0]

=== a write error makes print and close report failure
# The file-size limit makes the writes to out fail once they reach the file.
--- nowrite
--- script
open(F, ">out") || die "open: $!";
$| = 0;
select(F); $| = 1; select(STDOUT);
$r = print F "x";
print "print: [$r]\n";
print "close: [", close(F), "]\n";
--- stdout
print: [0]
close: []

=== $| flushes the handle after every print
# syswrite bypasses the buffer, so it shows whether the print before it was written.
--- script
print "a";
syswrite(STDOUT, "b", 1);
print "c\n";
$| = 1;
print "d";
syswrite(STDOUT, "e", 1);
print "f\n";
--- stdout
bac
def

=== $| belongs to the selected handle
--- script
open(F, ">out") || die;
select(F);
$| = 1;
select(STDOUT);
print "stdout: $|\n";
print F "written at once\n";
open(R, "out") || die;
print "file: ", scalar(<R>);
--- stdout
stdout: 0
file: written at once

=== the handle checks warn under -w
--- file in
x
--- args
-w script.wk
--- script
open(IN, "in");
print IN "x";
print NEVER "y";
close(IN);
print IN "z";
close(NOPE);
$x = <CLOSED>;
$t = tell(NOPE2);
seek(NOPE3, 0, 0);
syswrite(NOPE4, "x", 1);
$x = $t;
--- stderr
Possible typo: "CLOSED" at script.wk line 7.
Possible typo: "NOPE4" at script.wk line 10.
Possible typo: "NOPE3" at script.wk line 9.
Possible typo: "NOPE2" at script.wk line 8.
Possible typo: "NOPE" at script.wk line 6.
Possible typo: "NEVER" at script.wk line 3.
Filehandle opened only for input at script.wk line 2.
Filehandle never opened at script.wk line 3.
Print on closed filehandle at script.wk line 5.
Close on unopened file <NOPE> at script.wk line 6.
Read on closed filehandle <CLOSED> at script.wk line 7.
tell() on unopened file at script.wk line 8.
seek() on unopened file at script.wk line 9.
Syswrite on closed filehandle at script.wk line 10.

=== without -w the handle checks are silent
--- script
print NEVER "y";
close(NOPE);
$t = tell(NOPE2);
print "quiet\n";
--- stdout
quiet

=== too many arguments to read and syswrite always warn
--- file in
abc
--- script
open(F, "in") || die;
read(F, $b, 1, 0, 9);
syswrite(STDOUT, "xy\n", 3, 0, 9);
--- stdout
xy
--- stderr
Too many args on read at script.wk line 2.
Too many args on syswrite at script.wk line 3.

=== a re-open that cannot close the old pipe properly warns
--- script
open(P, "exit 1 |");
open(P, "</dev/null") || die;
print "reopened\n";
--- stdout
reopened
--- stderr
Warning: unable to close filehandle P properly.

=== close of a pipe sets $?
--- script
open(P, "exit 0 |");
close(P);
print "ok: $?\n";
open(P, "exit 2 |");
close(P);
print "failed: ", $? != 0 ? "non-zero" : "zero", "\n";
--- stdout
ok: 0
failed: non-zero

=== fcntl is not available
--- file in
x
--- script
open(F, "in") || die;
eval { fcntl(F, 1, 0); };
print "error: $@";
--- stdout
error: fcntl is not implemented at script.wk line 2.

=== ioctl of an unknown request fails and grows a short string argument
--- file in
x
--- script
open(F, "in") || die;
$buf = "ab";
$r = ioctl(F, 0x7fff, $buf);
print defined($r) ? "defined" : "undef", " ", length($buf), "\n";
$r = ioctl(NEVER, 1, $buf);
print defined($r) ? "defined\n" : "undef\n";
--- stdout
undef 256
undef

=== printf to STDERR and to the default handle
--- script
printf STDERR "%s!\n", "to stderr";
printf("%d-%d\n", 1, 2);
--- stdout
1-2
--- stderr
to stderr!

=== ioctl that succeeds with 0 gives the true text "0 but true"
# The window size request of a terminal; standard input is one here.
--- tty
--- script
$r = ioctl(STDIN, 0x5413, $size);
print "[$r] ", length($size), "\n";
--- stdout
[0 but true] 256

=== reading a handle opened only for writing fails without spoiling its output
--- script
open(F, ">wo") || die;
$r = read(F, $b, 1);
$c = getc(F);
$l = <F>;
$e = eof(F);
$p = print F "still written\n";
$ok = close(F);
print defined($r) || defined($c) || defined($l) ? "read something" : "nothing read",
    " [$e] [$p] [$ok]\n";
--- stdout
nothing read [1] [1] [1]
--- after wo
still written
