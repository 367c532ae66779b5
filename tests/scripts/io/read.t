# Reading: <FH> and <$name> in scalar and list context, handles never opened, empty files,
# any bytes (NUL, lines longer than a read chunk, a last line without a newline), $/ in
# every mode, input from a pipe and from back-quoted commands (with $? when one fails),
# the DATA handle, and read, sysread, getc, seek and tell.
# Catches lost or split bytes at buffer ends, wrong end-of-input values and statuses.

=== <FH> in scalar context gives one line, in list context the rest
--- file a
one
two
three
--- script
open(F, "a") || die;
$first = <F>;
@rest = <F>;
print "first: $first", scalar(@rest), " more: ", @rest;
$none = <F>;
print defined($none) ? "defined\n" : "undef at the end\n";
--- stdout
first: one
2 more: two
three
undef at the end

=== <$name> reads the handle named by the variable
--- file a
via the name
--- script
open(F, "a") || die;
$fh = "F";
print scalar(<$fh>);
--- stdout
via the name

=== NUL bytes, a long line and a last line without a newline come through whole
--- script
open(W, ">data") || die;
print W "a\0b\n", "x" x 20000, "\n", "tail";
close(W);
open(F, "data") || die;
while (<F>) { print length($_), " "; }
print "\n";
open(F, "data");
$l = <F>;
print $l eq "a\0b\n" ? "nul kept\n" : "nul lost\n";
--- stdout
4 20001 4 
nul kept

=== lines that straddle the stream buffer's end
# Two lines of 60001 bytes: the second crosses the first 64 KB block of input.
--- script
open(W, ">big") || die;
for ($i = 0; $i < 2; $i++) { print W "y" x 30000, "z" x 30000, "\n"; }
print W "next\n";
close(W);
open(F, "big") || die;
while (<F>) { print length($_), " ", substr($_, 29999, 2), " "; }
print "\n";
--- stdout
60001 yz 60001 yz 5  

=== a line longer than the longest string stops the program
--- script
open(W, ">big") || die;
for ($i = 0; $i < 3; $i++) { print W "y" x 30000; }
print W "\n";
close(W);
open(F, "big") || die;
$l = <F>;
print "not reached\n";
--- stderr re
Allocation too large: [0-9a-f]+
--- status
1

=== paragraph mode: $/ empty
# Runs of blank lines end a record and are skipped.
--- file p
p1a
p1b



p2
--- script
$/ = "";
open(F, "p") || die;
while (<F>) { print "[$_]"; }
print "\n";
--- stdout
[p1a
p1b

][p2
]

=== undefined $/ reads the whole file, a multi-byte $/ ends records with it
--- file p
ab--cd--
ef
--- script
undef $/;
open(F, "p") || die;
$all = <F>;
print length($all), "\n";
$/ = "--";
open(F, "p") || die;
@r = <F>;
print join("|", @r);
--- stdout
12
ab--|cd--|
ef

=== a one-byte $/ other than newline
--- file p
a,b,c
--- script
$/ = ",";
open(F, "p") || die;
@r = <F>;
print scalar(@r), ": ", join("|", @r);
--- stdout
3: a,|b,|c

=== lines from a command
--- script
open(P, "printf 'one\\ntwo\\nno end' |") || die;
@l = <P>;
close(P);
print scalar(@l), " [$l[2]]\n";
--- stdout
3 [no end]

=== the DATA handle reads the text after __END__
--- script
while (<DATA>) { print "d$.: $_"; }
__END__
first
second
--- stdout
d1: first
d2: second

=== read with a length and with an offset
# The offset puts the bytes after that many bytes of the buffer; a gap is zero-filled.
--- file a
0123456789
--- script
open(F, "a") || die;
$n = read(F, $buf, 4);
print "$n [$buf] at ", tell(F), "\n";
$buf = "ab";
$n = read(F, $buf, 3, 2);
print "$n [$buf]\n";
$buf = "ab";
$n = read(F, $buf, 2, 4);
print "$n ", length($buf), " ", ord(substr($buf, 2, 1)), " [", substr($buf, 4), "]\n";
$n = read(F, $buf, 100);
print "$n ", length($buf), "\n";
$n = read(F, $buf, 10);
print "at the end: $n [$buf]\n";
--- stdout
4 [0123] at 4
3 [ab456]
2 6 0 [78]
2 2
at the end: 0 []

=== a negative read offset counts back from the end of the buffer
# An offset before the start fails instead of writing outside the buffer.
--- file a
abcdef
--- script
open(F, "a") || die;
$b = "xyz";
read(F, $b, 2, -1);
print "$b\n";
$b = 5;
read(F, $b, 2, 1);
print "$b\n";
$b = "q";
$r = read(F, $b, 1, -5);
print defined($r) ? "defined" : "undef", " $b\n";
--- stdout
xyab
5cd
undef q

=== sysread reads the descriptor, syswrite writes it
--- file a
abcdef
--- script
open(F, "a") || die;
$n = sysread(F, $buf, 3);
print "$n [$buf]\n";
$n = sysread(F, $buf, 2, 3);
print "$n [$buf]\n";
open(W, ">out") || die;
$n = syswrite(W, "hello world", 5);
$m = syswrite(W, "hello world", 50, 6);
close(W);
print "$n $m\n";
$r = syswrite(W, "x", 1);
$s = sysread(W, $buf, 1);
print defined($r) || defined($s) ? "defined" : "undef", " on a closed handle\n";
--- stdout
3 [abc]
2 [abcde]
5 5
undef on a closed handle
--- after out nonl
helloworld

=== getc reads one byte and gives undef at the end
--- file a
xy
--- script
open(F, "a") || die;
print getc(F), getc(F);
$nl = getc(F);
print $nl eq "\n" ? " newline" : " other";
$c = getc(F);
print defined($c) ? " more\n" : " end\n";
--- stdout
xy newline end

=== seek and tell from the start, the current position and the end
--- file a
0123456789
--- script
open(F, "a") || die;
seek(F, 3, 0);
print tell(F), " ", getc(F), "\n";
seek(F, 2, 1);
print tell(F), " ", getc(F), "\n";
seek(F, -3, 2);
print tell(F), " ", getc(F), "\n";
print seek(F, -100, 0) ? "seek before start ok\n" : "seek before start fails\n";
print tell(NEVER), "\n";
--- stdout
3 3
6 6
8 8
seek before start fails
-1

=== tell without a handle is the last-read handle
--- file a
ab
cd
--- script
open(F, "a") || die;
<F>;
print tell, "\n";
--- stdout
3

=== fileno and binmode
--- file a
x
--- script
open(F, "a") || die;
print fileno(STDIN), fileno(STDOUT), fileno(STDERR), " ", fileno(F) > 2 ? "ok" : "bad", "\n";
print binmode(F) ? "binmode ok\n" : "binmode failed\n";
close(F);
$fd = fileno(F);
print defined($fd) ? "defined\n" : "undef when closed\n";
--- stdout
012 ok
binmode ok
undef when closed

=== reading a handle that was never opened gives undef and warns under -w
# The handle has never been read, so the messages name no line of it.
--- args
-w {script}
--- script
$x = <NOSUCH>;
print defined($x) ? "def" : "undef", "\n";
$x = <NOSUCH>;
--- stdout
undef
--- stderr
Read on closed filehandle <NOSUCH> at script.wk line 1.
Read on closed filehandle <NOSUCH> at script.wk line 3.

=== reading a never opened handle is silent without -w
# In list context the read still leaves its one undefined slot.
--- script
$x = <NOSUCH>;
@l = <NOSUCH>;
$n = @l;
print defined($x) ? "def" : "undef", " $n", defined($l[0]) ? " def" : " undef", "\n";
--- stdout
undef 1 undef

=== a list read of an empty file gives the empty list, a scalar read undef
--- file empty.txt
--- script
open(E, "empty.txt") || die "open: $!";
@l = <E>;
$n = @l;
$s = <E>;
print "$n ", defined($s) ? "def" : "undef", "\n";
--- stdout
0 undef

=== command output in scalar context is every line joined
--- script
$x = `printf 'a\nb\n'`;
print "<$x> $?\n";
--- stdout
<a
b
> 0

=== command output in list context is one value per line
# The last line keeps its missing newline.
--- script
@l = `printf 'a\nb\nc'`;
$n = @l;
print "$n [$l[0]][$l[2]]\n";
--- stdout
3 [a
][c]

=== a command that fails sets $? to -1
# Scalar context gives the empty string, list context no values.
--- script
$x = `false`;
print "[$x] $?\n";
$? = 0;
@l = `/nonexistent/wick_prog`;
$n = @l;
print "$n $?\n";
--- stdout
[] -1
0 -1
--- stderr re
.+
