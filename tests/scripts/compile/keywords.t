# Every keyword of the lexer's classes compiles in each of its grammatical forms under -c.
# Catches a keyword put in the wrong class, so that one of its forms no longer parses.

=== named unary operators
# With a block, with an argument, alone, and with parentheses (empty or not).
--- args
-c {script}
--- script
$r = alarm 1; $r = caller; $r = chdir "/"; $r = chroot "/";
$r = cos 0; $r = eval "1"; $r = eval { 1 }; $r = exp 1;
$r = gethostbyname "h"; $r = getnetbyname "n"; $r = getpgrp 0;
$r = getprotobyname "tcp"; @r = gmtime 0; $r = hex "ff"; $r = int 1.5;
$r = length "abc"; @r = localtime 0; $r = log 2; $r = oct "17"; $r = ord "a";
$r = rand 10; $r = rand; $r = readlink "x"; require "lib.wk"; reset 'x';
$r = rmdir "d"; $r = scalar @a; $r = sin 1; $r = sleep 1; $r = sqrt 4;
srand 1; srand; $r = umask 022; $r = umask;
$r = alarm(1) + caller() + chdir("/") + chroot("/") + cos(0) + eval("1") + exp(1);
$r = gethostbyname("h") . getnetbyname("n") . getpgrp(0) . getprotobyname("tcp");
@r = (gmtime(0), localtime(0), gmtime(), localtime());
$r = hex("ff") + int(1.5) + length("abc") + log(2) + oct("17") + ord("a") + rand(10);
$r = readlink("x") . require("lib.wk") . reset("x") . rmdir("d") . scalar(@a);
$r = sin(1) + sleep(1) + sqrt(4) + srand(1) + umask(022) + rand() + sin($_);
exit 0 if $done;
exit;
exit(1);
--- stderr
script.wk syntax OK

=== list operators
# Without arguments, with a list, with a handle word, a handle variable or a block, and
# written with parentheses (the lexer hands those out as a parenthesised call).
--- args
-c {script}
--- script
print;
print "a", "b";
print STDERR;
print STDERR "to stderr\n";
print $fh "to a handle variable\n";
print { $fh } "to a block handle\n";
print(1, 2) || die;
printf "%d\n", 1;
printf STDOUT "%s\n", "x";
printf("%s", "y");
$n = chmod 0644, "f";
$n = chown 0, 0, "f";
die "stop\n" if $x;
die;
exec "ls" if $x;
$n = kill 9, 123;
@r = reverse @a;
@r = reverse(1, 2);
@r = sort @a;
@r = sort { $a <=> $b } @a;
@r = sort byname @a;
@r = sort(byname @a);
@r = sort keys %h;
@r = reverse sort @a;
$r = syscall 1, 2;
$r = system "true";
$r = system("true");
$n = unlink "f", "g";
$n = unlink;
$n = utime 1, 2, "f";
warn "careful\n";
warn;
sub byname { $a cmp $b; }
sub r { return; }
sub s2 { return 1, 2; }
sub s3 { return (1); }
--- stderr
script.wk syntax OK

=== functions without arguments or with an optional one
--- args
-c {script}
--- script
$r = fork; $r = time; @r = times; $r = wait; $r = getppid; $r = getlogin;
@r = getprotoent; @r = getpwent; @r = gethostent; @r = getnetent; @r = getservent;
@r = getgrent; setpwent; setgrent; endhostent; endnetent; endprotoent; endservent;
endpwent; endgrent;
$r = time(); $r = wait() + fork();
@r = getprotobynumber(6); @r = getpwnam("root"); @r = getpwuid(0);
@r = getgrgid(0); @r = getgrnam("wheel"); @r = getpwnam();
sethostent(1); setnetent(1); setprotoent(1); setservent(1);
--- stderr
script.wk syntax OK

=== functions with fixed argument lists
--- args
-c {script}
--- script
$r = atan2(1, 2); $r = link("a", "b"); $r = mkdir("d", 0755);
$r = rename("a", "b"); $r = symlink("a", "b"); @r = unpack("C*", $s);
$r = waitpid(1, 0); $r = getpriority(0, 0); @r = gethostbyaddr($a, 2);
@r = getnetbyaddr($a, 2); @r = getservbyname("ftp", "tcp"); @r = getservbyport(21, "tcp");
$r = msgget(1, 0); $r = semop(1, $ops); $r = setpgrp(0, 0);
$r = index($s, "x"); $r = index($s, "x", 2); $r = rindex($s, "x");
$r = rindex($s, "x", 5); $r = substr($s, 1); $r = substr($s, 1, 2);
substr($s, 0, 1) = "y";
$r = msgctl(1, 2, $b); $r = msgsnd(1, $m, 0); $r = semget(1, 2, 0);
$r = setpriority(0, 0, 1); $r = shmctl(1, 2, $b); $r = shmget(1, 2, 0);
$r = vec($v, 0, 1); vec($v, 1, 1) = 1;
$r = semctl(1, 2, 3, $u); $r = shmread(1, $v, 0, 4); $r = shmwrite(1, $v, 0, 4);
$r = msgrcv(1, $v, 10, 0, 0);
@r = keys %h; @r = keys(%h); @r = values %h; @r = values(%h);
($k, $v) = each %h; ($k, $v) = each(%h); @r = keys HASH;
dbmopen(%db, "file", 0644); dbmopen(DB, "file", 0644);
dbmclose(%db); dbmclose DB;
@r = grep(/x/, @a); @r = grep(!/x/, @a, @b); $r = join(",", @a); $r = join(":", 1, 2);
$r = pack("CC", 1, 2);
$r = sprintf("%d", 1); $r = sprintf("%s%s", "a", "b",);
--- stderr
script.wk syntax OK

=== array hash and modifying operators
--- args
-c {script}
--- script
push(@a, 1); push(@a, 1, 2,); push(list, 1); unshift(@a, 0); splice(@a, 1, 1);
splice(@a, 1, 0, 5, 6);
$x = pop @a; $x = pop(@a); $x = pop list; $x = pop(list);
$x = shift @a; $x = shift(@a); $x = shift list; $x = shift(list); $x = shift;
sub takes_args { local($first) = shift; $second = shift; }
chop; chop $x; chop($x); chop(@a);
$r = defined $x; $r = defined(@a); $r = defined &takes_args; $r = defined;
undef $x; undef @a; undef %h; undef &takes_args; undef;
study; study $x;
@f = split; @f = split(/,/); @f = split(/,/, $s); @f = split(/,/, $s, 3);
@f = split(' ', $s); ($a, $b) = split(/:/, $s);
--- stderr
script.wk syntax OK

=== file handle operations
--- args
-c {script}
--- script
open FH;
open(FH);
open(FH, "<in") || die;
open(FH, ">out");
open($fh, "file");
close(FH); close FH; close $fh; close;
binmode(FH); binmode FH;
$r = eof(FH); $r = eof(); $r = eof; $r = eof FH;
$r = fileno(STDIN); $c = getc(FH); $c = getc; $r = tell(FH); $r = tell;
@s = stat(FH); @s = stat($name); @s = stat _; @s = lstat("f"); @s = lstat(FH);
$d = readdir(D); rewinddir(D); $p = telldir(D); closedir(D);
write; write(FH); write FH;
$r = getpeername(S); $r = getsockname(S);
opendir(D, ".") || die; seekdir(D, 0);
bind(S, $addr); connect(S, $addr); listen(S, 5); shutdown(S, 2);
flock(FH, 2); truncate(FH, 0); truncate("f", 0);
read(FH, $buf, 10); read(FH, $buf, 10, 2); sysread(FH, $buf, 1); syswrite(FH, $buf, 1);
seek(FH, 0, 0); send(S, $msg, 0); fcntl(FH, 1, 0); ioctl(FH, 1, $arg);
getsockopt(S, 1, 2);
recv(S, $buf, 10, 0); setsockopt(S, 1, 2, 3); socket(S, 2, 1, 0);
accept(NS, S); pipe(READER, WRITER);
socketpair(A, B, 1, 2, 0);
$old = select; select(STDERR); select STDOUT; select($old);
$n = select($rin, $win, $ein, 0.5);
--- stderr
script.wk syntax OK

=== file tests
# Every test letter, on a name, a handle word, $_ by default, and -t on STDIN.
--- args
-c {script}
--- script
@t = (-r $f, -w $f, -x $f, -o $f, -R $f, -W $f, -X $f, -O $f);
@t = (-e $f, -z $f, -s $f, -f $f, -d $f, -l $f, -p $f, -S $f);
@t = (-b $f, -c $f, -u $f, -g $f, -k $f, -t $f, -T $f, -B $f);
@t = (-M $f, -A $f, -C $f);
@t = (-e FH, -t STDIN, -d _, -e "name" . $x, -s $f > 10);
$r = -e; $r = -f; $r = -t;
print "dir\n" if -d;
--- stderr
script.wk syntax OK

=== loop control and special terms
--- args
-c {script}
--- script
L: while (1) { last; last L; next; next L; redo; redo L; }
goto L if $x; dump; dump L;
$r = wantarray;
$l = __LINE__;
$f = __FILE__;
return wantarray ? @a : $a[0] if $x;
--- stderr
script.wk syntax OK
