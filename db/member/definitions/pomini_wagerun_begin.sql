-- The first statement of a run's transaction: writes the record and so holds
-- its row until the run commits. A second run of the same site-month waits
-- here for the first (at most 20 seconds, then lock_not_available, which the
-- client turns into a message); it then rebuilds the month in turn, so the
-- rows are always those of one whole run.
create or replace function pomini_wagerun_begin(p_comcode text, p_scode text, p_month text, p_answer text,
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
