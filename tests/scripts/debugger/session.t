# The line debugger that -d loads (lib/wickdb.wk), driven through standard input: it
# stops before the first statement, steps into and over calls, returns, continues to
# breakpoints set by line, by subroutine and with a condition, lists source with the
# current line and breakpoints marked, prints expressions, runs statements in the
# script's package, shows a stack trace with arguments, traces, and quits.
# Catches a command that runs the script on when it should stop (or the reverse), a stop
# reported at the wrong line or subroutine, and a command error that ends the session.
# The debugger aliases names to file and package tables (*dbline, *table), which drops
# the slots those names had without releasing them, so the leak report is off here.

=== a session: a breakpoint in a subroutine, step, next, print, stack trace, continue
--- args
-d {script}
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
sub add {
    local($a, $b) = @_;
    $sum = $a + $b;
    return $sum;
}
$x = 2;
$y = &add($x, 3);
print "y=$y\n";
$z = &add($y, 10);
print "z=$z\n";
--- stdin
b add
c
T
s
p $a + $b
n
n
p $y
c
--- stdout

wick debugger: type h for help.

main'(script.wk:6):	$x = 2;
  DB<1> Breakpoint at script.wk line 2.
  DB<2> main'add(script.wk:2):	    local($a, $b) = @_;
  DB<3> main'add('2', '3') called from script.wk line 7
  DB<4> main'add(script.wk:3):	    $sum = $a + $b;
  DB<5> 5
  DB<6> main'add(script.wk:4):	    return $sum;
  DB<7> main'(script.wk:8):	print "y=$y\n";
  DB<8> 5
  DB<9> y=5
main'add(script.wk:2):	    local($a, $b) = @_;
  DB<10> 

=== breakpoints by subroutine name in the current package; L, d and D; V shows variables
--- args
-d {script}
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
package Stock;
$item = "pen";
@sizes = (1, 2);
%price = ("pen", 3);
sub cost { $price{$_[0]}; }
$c = &cost($item);
print "$c\n";
print "end\n";
--- stdin
b 8
b 7
b cost $item eq "pen"
L
d 8
d 8
L
c
V
V Nowhere
D
L
c
--- stdout

wick debugger: type h for help.

Stock'(script.wk:2):	$item = "pen";
  DB<1> Breakpoint at script.wk line 8.
  DB<2> Breakpoint at script.wk line 7.
  DB<3> Breakpoint at script.wk line 5.
  DB<4> 5:	sub cost { $price{$_[0]}; }
  break if ($item eq "pen")
7:	print "$c\n";
8:	print "end\n";
  DB<5>   DB<6> No breakpoint at line 8.
  DB<7> 5:	sub cost { $price{$_[0]}; }
  break if ($item eq "pen")
7:	print "$c\n";
  DB<8> Stock'cost(script.wk:5):	sub cost { $price{$_[0]}; }
  DB<9> $item = 'pen'
%price = (pen => '3')
@sizes = (1, 2)
  DB<10> Package Nowhere has no variables.
  DB<11> Deleted all breakpoints.
  DB<12>   DB<13> 3
end

=== next steps over calls, step goes into them, an empty line repeats the last command
--- args
-d {script}
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
sub inner { $hits++; }
&inner;
&inner;
print "hits=$hits\n";
--- stdin
n

s
c
--- stdout

wick debugger: type h for help.

main'(script.wk:2):	&inner;
  DB<1> main'(script.wk:3):	&inner;
  DB<2> main'(script.wk:4):	print "hits=$hits\n";
  DB<3> hits=2

=== r runs to the end of the current subroutine; at the top level it refuses
--- args
-d {script}
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
sub twice { $n = $_[0];
    $n *= 2;
    $n;
}
$v = &twice(4);
print "v=$v\n";
--- stdin
r
s
r
q
--- stdout

wick debugger: type h for help.

main'(script.wk:5):	$v = &twice(4);
  DB<1> Not in a subroutine.
  DB<2> main'twice(script.wk:1):	sub twice { $n = $_[0];
  DB<3> main'(script.wk:6):	print "v=$v\n";
  DB<4> 

=== a conditional breakpoint stops only when its condition holds; c LINE stops once
--- args
-d {script}
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
for ($i = 1; $i <= 5; $i++) {
    $total += $i;
}
print "total=$total\n";
print "done\n";
--- stdin
b 2 $i == 4
c
p $i, $total
d 2
c 5
c
--- stdout

wick debugger: type h for help.

main'(script.wk:1):	for ($i = 1; $i <= 5; $i++) {
  DB<1> Breakpoint at script.wk line 2.
  DB<2> main'(script.wk:2):	    $total += $i;
  DB<3> 4 6
  DB<4>   DB<5> total=15
main'(script.wk:5):	print "done\n";
  DB<6> done

=== listing: the next lines, one line, a range, the lines before, a window
--- args
-d {script}
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
$a = 1;
$b = 2;
$c = 3;
$d = 4;
$e = 5;
--- stdin
b 4
l 2-3
-
l
w
q
--- stdout

wick debugger: type h for help.

main'(script.wk:1):	$a = 1;
  DB<1> Breakpoint at script.wk line 4.
  DB<2> 2:  	$b = 2;
3:  	$c = 3;
  DB<3> 1==>	$a = 1;
  DB<4> 2:  	$b = 2;
3:  	$c = 3;
4:b 	$d = 4;
5:  	$e = 5;
  DB<5> 1==>	$a = 1;
2:  	$b = 2;
3:  	$c = 3;
4:b 	$d = 4;
5:  	$e = 5;
  DB<6> 

=== statements run in the script's package; an error is reported and the session goes on
--- args
-d {script}
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
package Shop;
$price = 10;
print "price=$price\n";
--- stdin
s
$price = 25;
die "stopped here\n"
1 +
p $price
c
--- stdout

wick debugger: type h for help.

Shop'(script.wk:2):	$price = 10;
  DB<1> Shop'(script.wk:3):	print "price=$price\n";
  DB<2>   DB<3> stopped here
  DB<4> parse error in file (eval) at line 1, next 2 tokens "+;"
  DB<5> 25
  DB<6> price=25

=== trace mode shows every line as it runs
--- args
-d {script}
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
$n = 0;
$n++;
$n++;
print "n=$n\n";
--- stdin
t
c
--- stdout

wick debugger: type h for help.

main'(script.wk:1):	$n = 0;
  DB<1> Trace on.
  DB<2> main'(script.wk:2):	$n++;
main'(script.wk:3):	$n++;
main'(script.wk:4):	print "n=$n\n";
n=2

=== q and the end of input end the session without running the rest
--- args
-d {script}
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
print "never\n";
--- stdin
--- stdout

wick debugger: type h for help.

main'(script.wk:1):	print "never\n";
  DB<1> 

=== h lists every command with one line of help
--- args
-d {script}
--- env
ASAN_OPTIONS=detect_leaks=0
--- script
1;
--- stdin
h
q
--- stdout re
.*  DB<1> s +step: .*
n +next: .*
r +return .*
c \[LINE\] +continue.*
b \[LINE\] \[COND\].*
b NAME \[COND\].*
L +list the breakpoints
d \[LINE\] .*
D +delete all breakpoints
l +list .*
- +list .*
w +list a window.*
p EXPR .*
V \[PACKAGE\] .*
T +stack trace.*
t +trace.*
q +quit.*
h +this help
.*

=== wick -de 0 gives a session with no script of its own
--- args
-de 0
--- env
ASAN_OPTIONS=detect_leaks=0
--- stdin
p 6 * 7
q
--- stdout re

wick debugger: type h for help\.

main'\(wk\w+:1\):	0
  DB<1> 42
  DB<2> 

=== WICKDB replaces the debugger library with its own text
--- args
-d {script}
--- env
ASAN_OPTIONS=detect_leaks=0
WICKDB=print "my own debugger\n";
--- script
print "script\n";
--- stdout
my own debugger
script
