# eval of a block: its results are copied before the block's locals are put back, as a
# subroutine's and an eval string's are.
# Catches a result read after the restore (the value from before the block).

=== an eval block's value is read before its locals are restored
--- script
$v = 1; @a = (1, 2); %h = ('k', 'old');
$r = eval { local($v) = 5; $v };
print "$r $v\n";
@r = eval { local($v) = 6; ($v, 7) };
print "@r $v\n";
@r = eval { local(@a) = (3, 4); @a };
print "@r | @a\n";
$r = eval { local($h{'k'}) = 'new'; $h{'k'} };
print "$r $h{'k'}\n";
$r = eval { local($v) = 8; $v + 1 };
print "$r $v\n";
sub f { local($v) = 'sub'; eval { local($v) = "inner"; $v } . " $v" }
print &f(), " $v\n";
--- stdout
5 1
6 7 1
3 4 | 1 2
new old
9 1
inner sub 1

=== an eval block that dies still gives undef and restores its locals
--- script
$v = 1;
$r = eval { local($v) = 5; die "stop\n"; $v };
print defined($r) ? "def" : "undef", " $v $@";
@r = eval { local($v) = 5; die "stop\n" };
print scalar(@r), " $v\n";
--- stdout
undef 1 stop
0 1
