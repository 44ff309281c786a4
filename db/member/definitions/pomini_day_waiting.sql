-- The arrival rows of a site-day still waiting for their minutes, with the
-- corrected time winning over the terminal time: what the client computes the
-- minutes of right after the day preparation.  The day query asks for them in
-- the same statement as the preparation, so a query costs one round trip less.
-- p_after is the preparation's result: passing it makes the caller's statement
-- run the preparation first, and a volatile function reads with a snapshot of
-- its own, so the rows the preparation just wrote are seen.  The departure row
-- is looked up by its whole key: the day's date is new to the planner's
-- figures on its first query, and a plain join may then read all the date's
-- departure rows for every worker.
create or replace function pomini_day_waiting(p_mid text, p_comcode text, p_date text, p_scode text,
                                   p_after integer)
    returns table (juno text, intime timestamp, outtime timestamp)
    language plpgsql volatile
    set search_path = pg_catalog, public
as $$
begin
    return query
    select p.pliwdjuno::text, coalesce(p.pliwdintimedir, p.pliwdintime),
           coalesce(o.plowdouttimedir, o.plowdouttime)
      from pliworkday p
      left join lateral (select o.plowdouttimedir, o.plowdouttime from ploworkday o
                          where o.member_mid = p.member_mid
                            and o.plowdcomcode = p.pliwdcomcode and o.plowdnal = p.pliwdnal
                            and o.plowdjuno = p.pliwdjuno offset 0) o on true
     where p.member_mid = p_mid and p.pliwdcomcode = p_comcode and p.pliwdnal = p_date
       and p.pliwdscode = p_scode and coalesce(p.pliwdusercalc, '') = '';
end
$$;

revoke all on function pomini_day_waiting(text, text, text, text, integer) from public;
grant execute on function pomini_day_waiting(text, text, text, text, integer) to pomini_members;
