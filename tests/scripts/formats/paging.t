# write and its pages: the top-of-page format, the form feed between pages, $= $- $% $^L,
# the formats a handle uses ($~ $^, NAME_TOP, top), handles other than STDOUT, and the
# messages of write.

=== a report of three pages with a top format, byte for byte
--- script
# Each new page after the first starts with a form feed (a literal byte below).
format STDOUT_TOP =
Report page @<
$%
====
.
format STDOUT =
@>> @<<<<
$n, $name
.
$= = 6;
for $n (1 .. 9) { $name = "r$n"; write; }
print "end page $% left $-\n";
--- stdout
Report page 1
====
  1 r1
  2 r2
  3 r3
  4 r4
Report page 2
====
  5 r5
  6 r6
  7 r7
  8 r8
Report page 3
====
  9 r9
end page 3 left 3

=== page length 10 with a record of 4 lines after a top of 2
--- script
format STDOUT_TOP =
Top @<
$%
--
.
format STDOUT =
r@<
$i
a
b
c
.
$= = 10;
for $i (1 .. 3) { write; print "left $- page $%\n"; }
--- stdout
Top 1
--
r1
a
b
c
left 4 page 1
r2
a
b
c
left 0 page 1
Top 2
--
r3
a
b
c
left 4 page 2

=== without a top format the page never ends and no form feed is written
--- script
format STDOUT =
@<<
$i
.
$= = 2;
for $i (1 .. 5) { write; }
print "left $- page $%\n";
--- stdout
1
2
3
4
5
left 99999995 page 0

=== a format named top serves every handle without its own
--- script
format top =
-- top @< --
$%
.
format STDOUT =
@<<
$i
.
$= = 3;
for $i (1 .. 3) { write; }
print "top format: ", $^, "\n";
--- stdout
-- top 1  --
1
2
-- top 2  --
3
top format: top

=== the form feed is $^L and $- = 0 starts a new page
--- script
format STDOUT_TOP =
[top @<]
$%
.
format STDOUT =
line @<
$i
.
$^L = "<FF>\n";
for $i (1 .. 2) { write; }
$- = 0;
$i = 3;
write;
$^L = "";
$- = 0;
$i = 4;
write;
--- stdout
[top 1 ]
line 1
line 2
<FF>
[top 2 ]
line 3
[top 3 ]
line 4

=== $~ and $^ choose other formats for the selected handle
--- script
format STDOUT =
default @<
$x
.
format OTHER =
other @<
$x
.
format HEAD =
head @<
$%
.
$x = 1;
write;
$~ = "OTHER";
$^ = "HEAD";
$- = 0;
$x = 2;
write;
print $~, " ", $^, "\n";
--- stdout
default 1
head 1
other 2
OTHER HEAD

=== write to another handle pages it on its own and makes it the current output handle
--- script
format OUT_TOP =
Page @<
$%
.
format OUT =
@<<<
$v
.
open(OUT, ">report.txt") || die "open: $!";
$^L = "[ff]";
$= = 50;
$v = "a"; write(OUT);
# OUT is the current output handle now
$= = 3; $- = 1;
$v = "b"; write(OUT);
$v = "c"; write(OUT);
print "current: $= $% $-\n";
select(STDOUT);
print "selected: $= $%\n";
close(OUT);
open(IN, "report.txt"); print <IN>;
--- stdout
current: 3 2 1
selected: 50 0
Page 1
a
b
[ff]Page 2
c

=== write with a handle given as a value and through select
--- script
format LOG =
log @<<
$m
.
open(LOG, ">log.txt") || die;
$h = "LOG";
$m = "one"; write($h);
select(LOG);
$m = "two"; write;
select(STDOUT);
close(LOG);
open(IN, "log.txt"); print <IN>;
--- stdout
log one
log two

=== write gives 1 on success and the empty text otherwise
--- script
format STDOUT =
x
.
$r = write;
$s = write(NOFORMAT);
print "[$r] [$s]\n";
--- stdout
x
[1] []

=== a write that fails gives the empty text and the script goes on
--- script
format F =
line @<<
$x
.
open(F, ">/dev/full") || die "open: $!";
select(F); $| = 1; select(STDOUT);
$x = 1;
$r = write(F);
print "[$r] ", $! ne "" ? "error set" : "no error", "\n";
--- stdout
[] error set

=== write's warnings under -w
--- args
-w script.wk
--- script
format IN =
@<
$x
.
format CLOSED =
@<
$x
.
open(IN, "</dev/null");
open(CLOSED, ">c.txt"); close(CLOSED);
write(IN);
write(CLOSED);
write(STDERR);
# a handle that was never opened has no record: nothing to say
write(NEVER);
--- stderr
Possible typo: "NEVER" at script.wk line 15.
Filehandle only opened for input at script.wk line 11.
Write on closed filehandle at script.wk line 12.
No format for filehandle at script.wk line 13.

=== a write whose value runs another write prints both records
--- script
format STDOUT =
outer @<<<<<<<<<<<<<
&inner
.
format LOG =
inner @<
$x
.
sub inner { $x = 7; open(LOG, ">&STDOUT"); write(LOG); close(LOG); "done"; }
write;
--- stdout
inner 7
outer done
