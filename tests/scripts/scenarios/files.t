# File handling in everyday scripts: writing, appending, updating in place with +<,
# seek/tell/read, per-handle line numbers, eof over <>, duplicated handles and the
# output separators.
# Catches file positions, line numbers or separators going wrong across a whole job.

=== write, append, reread and update a file
--- script
open(OUT, ">data.txt") || die "no write";
print OUT "line1\nline2\n";
close(OUT);
open(OUT, ">> data.txt ") || die "no append";
print OUT "line3\n";
close OUT;
open(IN, "data.txt") || die "no read";
@l = <IN>;
print scalar(@l), " lines, last=$l[2]";
print "at eof\n" if eof(IN);
seek(IN, 0, 0);
$first = <IN>;
print "tell=", tell(IN), " $first";
$n = read(IN, $buf, 4);
print "read $n [$buf] line $.\n";
$n = read(IN, $buf, 100, 4);
print "read $n [", length($buf), "]\n";
$n = read(IN, $buf, 10);
print "at end [$n] [$buf]\n";
close(IN);
open(RW, "+<data.txt") || die "no update";
print RW "LINE";
seek(RW, 0, 0);
$x = <RW>;
print $x;
close(RW);
open(IN, "data.txt");
print <IN>;
--- stdout
3 lines, last=line3
at eof
tell=6 line1
read 4 [line] line 4
read 8 [12]
at end [0] []
LINE1
LINE1
line2
line3

=== line numbers belong to each handle
--- script
open(A, "a.txt"); open(B, "b.txt");
$a1 = <A>; $b1 = <B>; $b2 = <B>;
print "B $.\n";
$a2 = <A>;
print "A $.\n";
close(A);
open(A, "a.txt"); $x = <A>;
print "A again $.\n";
while (<B>) { }
print "B end $.\n";
--- file a.txt
1
2
3
--- file b.txt
x
y
z
w
--- stdout
B 2
A 2
A again 1
B end 4

=== totals at the end of all files with eof()
--- args
-n {script} a.txt b.txt
--- script
$sum += $_;
print "$ARGV subtotal $sum\n" if eof;
print "grand total $sum over $. lines\n" if eof();
--- file a.txt
1
2
--- file b.txt
10
--- stdout
a.txt subtotal 3
b.txt subtotal 13
grand total 13 over 3 lines

=== reading lines into a list and chopping them
--- script
open(F, "names.txt") || die;
@names = <F>;
chop(@names);
print join(",", @names), "\n";
print "count ", $#names + 1, "\n";
$rest = <F>;
print defined($rest) ? "more\n" : "undef at end\n";
--- file names.txt
ann
bob
cy
--- stdout
ann,bob,cy
count 3
undef at end

=== output separators and the number format
--- script
$, = ":"; $\ = "\n";
print 1, 2;
print "a";
$, = ""; $\ = "";
@x = (1, 2, 3);
print @x, "\n";
$# = "%.2f";
print 3, " ", 0, " ", "abc", "\n";
--- stdout
1:2
a
123
3.00 0 abc

=== standard output through a duplicated handle and through ">-"
--- script
open(DUP, ">&STDOUT") || die "dup";
print DUP "via dup\n";
close(DUP);
open(DASH, ">-") || die "dash";
print DASH "via dash\n";
close(DASH);
print "still open\n";
open(ONE, ">&1") || die "fd";
print ONE "via fd 1\n";
close(ONE);
print "ok\n" unless open(BAD, "<&NEVERUSED");
--- stdout
via dup
via dash
still open
via fd 1
ok

=== standard output re-opened onto a file
--- script
open(SAVE, ">&STDOUT");
open(STDOUT, ">out.txt") || die "reopen";
print "into the file\n";
close(STDOUT);
open(STDOUT, ">&SAVE");
print "back\n";
--- stdout
back
--- after out.txt
into the file

=== failed opens set $! and leave the handle closed
--- script
if (!open(F, "no/such/file")) { print "failed: $!\n"; }
print "eof closed\n" if eof(F);
$l = <F>;
print "undef read\n" unless defined($l);
--- stdout
failed: No such file or directory
eof closed
undef read

=== getc, a separator changed between reads, and eof with getc
--- script
open(F, "g.txt");
$c1 = getc(F); $c2 = getc(F); $l = <F>;
print "$c1$c2 ", length($l), "\n";
$/ = ":"; $r = <F>; print "[$r]";
$/ = "\n"; $r = <F>; print "[$r]";
$n = 0; while (!eof(F)) { $c = getc(F); $n++; } print " $n ", $c eq "\n" ? "newline" : $c, "\n";
$c = getc(F); print defined($c) ? "defined\n" : "undef at end\n";
--- file g.txt
ab-cd
ef:gh:
last
--- stdout
ab 4
[ef:][gh:
] 5 newline
undef at end

=== update mode writes where reading stopped
--- script
open(F, "+<u.txt") || die;
$l = <F>;
print F "XX";
seek(F, 0, 0);
print <F>;
close(F);
open(G, "+>v.txt") || die;
print G "abc\n";
seek(G, 0, 0);
$x = <G>; print "v: $x";
print G "def\n";
close(G);
open(H, "v.txt"); print <H>;
--- file u.txt
line1
line2
line3
--- stdout
line1
XXne2
line3
v: abc
abc
def
