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

-- The first statement of a run's transaction: writes the record and so holds
-- its row until the run commits. A second run of the same site-month waits
-- here for the first (at most 20 seconds, then lock_not_available, which the
-- client turns into a message); it then rebuilds the month in turn, so the
-- rows are always those of one whole run.
create function pomini_wagerun_begin(p_comcode text, p_scode text, p_month text, p_answer text,
                                     p_bydate text, p_bycode text, p_user text, p_rows integer)
    returns timestamp
    language sql
    set search_path = pg_catalog, public
    set lock_timeout = '20s'
as $$
    insert into wagerun as w (member_mid, wrcomcode, wrscode, wrmonth, wranswer, wrbydate,
                              wrbycode, wruser, wrat, wrrows)
    values (pomini_mid(), p_comcode, p_scode, p_month, p_answer, nullif(p_bydate, ''),
            nullif(p_bycode, ''), p_user, current_timestamp, p_rows)
    on conflict (member_mid, wrcomcode, wrscode, wrmonth) do update
       set wranswer = excluded.wranswer, wrbydate = excluded.wrbydate,
           wrbycode = excluded.wrbycode, wruser = excluded.wruser, wrat = excluded.wrat,
           wrrows = excluded.wrrows
    returning wrat
$$;

revoke all on function pomini_wagerun_begin(text, text, text, text, text, text, text, integer) from public;
grant execute on function pomini_wagerun_begin(text, text, text, text, text, text, text, integer)
    to pomini_members;

comment on table wagerun is
'The last aggregation run of a member, company, site and month: answer (Y terminal, N corrected '
'times), income tax table (wrbydate, wrbycode), user, time (= wdupdatedate of the rows it wrote), '
'rows written. Its row is the run''s lock.';
