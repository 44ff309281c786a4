-- Directory of the whole service: servers, members, notices and the usage log.

create table serverinfo (
    appdomain varchar(60) not null primary key,
    dbaddress varchar(60),
    pldbaddress varchar(60)
);

create table member (
    mid varchar(10) not null primary key,
    mserver varchar(60),
    mchk varchar(1),
    modate varchar(8)
);

-- The directory row of a member is public to the login screen (select * from
-- member before login), so its password hash sits in a table only the owner
-- reads. Member sessions set their own through pomini_set_directory_password.
create table member_password (
    dirmid varchar(10) primary key references member (mid) on delete cascade,
    mpw varchar(72) not null
);
revoke all on member_password from public;

create table enter (
    member_mid varchar(10) not null,
    ecode varchar(2) not null default '00',
    eno varchar(12),
    ename varchar(40),
    primary key (member_mid, ecode)
);
create index enter_eno_idx on enter (eno);

create table notice (
    program_prgcode varchar(2) not null,
    ntdate varchar(8) not null,
    ntno varchar(2) not null,
    ntedate varchar(8) not null,
    ntdesc varchar(200),
    ntdesc1 text,
    ntupgrade varchar(1),
    primary key (program_prgcode, ntdate, ntno, ntedate)
);

create table arvnotice (
    member_mid varchar(10) not null,
    innal varchar(8) not null,
    incontents text,
    inchknal varchar(8),
    primary key (member_mid, innal)
);

create table logdataip (
    logid bigint generated always as identity primary key,
    logdate varchar(8),
    logmid varchar(10) not null,
    loguid varchar(10),
    logip varchar(40),
    logexip varchar(40),
    logmacaddr text,
    logcomname varchar(100),
    lgcomment varchar(200),
    logworkgroup varchar(100),
    logtime timestamp
);
create index logdataip_member_idx on logdataip (logmid, logdate);
