-- The labour cost aggregation run of a site-month (wagerun): what the last run
-- used, so that a daily wage row can be explained and the run redone: the
-- answer to the start question (Y terminal times, N corrected ones), the
-- income tax table (bydate, bycode), who ran it and when, and how many daily
-- rows it wrote. wrat is the run's transaction time, the same stamp as the
-- wdupdatedate of every row it wrote: a row stamped otherwise was written
-- after the run.
create table wagerun (
    member_mid varchar(10) not null,
    wrcomcode varchar(2) not null,
    wrscode varchar(10) not null,
    wrmonth varchar(6) not null,
    wranswer varchar(1) not null,
    wrbydate varchar(8),
    wrbycode varchar(4),
    wruser varchar(10),
    wrat timestamp not null,
    wrrows integer not null default 0,
    primary key (member_mid, wrcomcode, wrscode, wrmonth)
);

comment on table wagerun is
'The last aggregation run of a member, company, site and month: answer (Y terminal, N corrected '
'times), income tax table (wrbydate, wrbycode), user, time (= wdupdatedate of the rows it wrote), '
'rows written. Its row is the run''s lock.';
