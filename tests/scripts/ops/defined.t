# defined, undef and reset: what makes a scalar, an element, an array or a hash undefined
# or empty, and what only asks without creating anything.
# Catches a defined() that creates the element it tests, an undef that clears $_ when it
# names nothing, and a reset that clears names outside its letters.

=== defined of an element creates nothing
--- script
%h = ();
@a = (1);
$d = defined($h{'zz'});
$e = defined($a[5]);
@k = keys %h;
$n = @k;
$empty = '';
print "[$d][$e] $n $#a ", defined($empty) ? 1 : 0, "\n";
--- stdout
[][] 0 0 1

=== undef of a scalar, and undef that leaves $_ alone
# Without an operand undef names $_, which it never clears, also when written out.
--- script
$_ = 'keep';
undef;
undef $_;
$u = 'v';
$r = undef $u;
print "[$_] ", defined($u) ? "def" : "undef", defined($r) ? " def" : " undef", "\n";
$x = "abc";
undef substr($x, 1);
print "$x\n";
--- stdout
[keep] undef undef
a

=== reset clears the variables whose names start with the given letters
--- script
$abc = 1; @ab = (1, 2); %ah = ('k', 'v'); $b = 2; $cd = 3; $z = 4;
$r = reset 'a';
print "[$abc][@ab][$ah{'k'}][$b][$cd] $r\n";
reset 'b-c';
print "[$b][$cd][$z]\n";
--- stdout
[][][][2][3] 1
[][][4]

=== defined and undef of arrays and hashes
--- script
print defined(@a) ? 1 : 0;
$a[0] = 1;
print defined(@a) ? 1 : 0;
undef @a;
$n = @a;
print " $n ";
%h = ('k', 'v');
print defined(%h) ? 1 : 0;
undef %h;
print defined(%h) ? 1 : 0, "\n";
--- stdout
01 0 10
