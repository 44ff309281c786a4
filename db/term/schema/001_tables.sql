-- Reads written by the attendance terminals, and the log of reads moved between
-- arrival and departure.

create table plrfin (
    member_mid varchar(10) not null,
    plinal varchar(8) not null,
    plirfcode varchar(8) not null,
    pliscode varchar(10) not null,
    plinpic bytea,
    plintime timestamp(0) not null,
    plichk varchar(10),
    ip varchar(19),
    plbigo varchar(100),
    chk varchar(10),
    regdate timestamp default current_timestamp,
    attentions varchar(100),
    flag varchar(10)
);
create index plrfin_site_day_idx on plrfin (member_mid, pliscode, plinal);
create index plrfin_card_idx on plrfin (member_mid, plirfcode, plinal);

create table plrfout (
    member_mid varchar(10) not null,
    plonal varchar(8) not null,
    plorfcode varchar(8) not null,
    ploscode varchar(10) not null,
    ploutpic bytea,
    plouttime timestamp(0) not null,
    plochk varchar(10),
    ip varchar(19),
    plbigo varchar(100),
    chk varchar(10),
    regdate timestamp default current_timestamp,
    attentions varchar(100),
    flag varchar(10)
);
create index plrfout_site_day_idx on plrfout (member_mid, ploscode, plonal);
create index plrfout_card_idx on plrfout (member_mid, plorfcode, plonal);

create table plrfchange (
    chgid bigint generated always as identity primary key,
    chgtime timestamp default current_timestamp,
    chguser varchar(10),
    chgbefore varchar(1),
    member_mid varchar(10) not null,
    plnal varchar(8),
    plrfcode varchar(8),
    plscode varchar(10),
    plpic bytea,
    pltime timestamp(0),
    plchk varchar(10),
    ip varchar(19),
    plbigo varchar(100),
    chk varchar(10),
    regdate timestamp,
    attentions varchar(100),
    flag varchar(10)
);
create index plrfchange_member_idx on plrfchange (member_mid, plnal);
