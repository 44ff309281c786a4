-- The workers of a site-day's list: everyone with an arrival row at the site
-- on that date, wherever he is registered, with the worker columns the daily
-- screens show (name, card, hiring date). A site-bound user's own policy shows
-- him only his site's workers, and a worker of another site who clocked in
-- here would drop out of his lists; for another site than his own this
-- answers nothing, as his policies do.
create or replace function pomini_day_labor(p_comcode text, p_date text, p_scode text)
    returns table (ljuno varchar, lname varchar, rfcode varchar, linal varchar)
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select l.ljuno, l.lname, l.rfcode, l.linal
      from labor l
     where l.member_mid = pomini_mid() and l.lcomcode = p_comcode
       and coalesce(current_setting('pomini.site', true), '') in ('', p_scode)
       and l.ljuno in (select p.pliwdjuno from pliworkday p
                        where p.member_mid = pomini_mid() and p.pliwdcomcode = p_comcode
                          and p.pliwdnal = p_date and p.pliwdscode = p_scode)
$$;

revoke all on function pomini_day_labor(text, text, text) from public;
grant execute on function pomini_day_labor(text, text, text) to pomini_members;
