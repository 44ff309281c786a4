-- The workers of a site-day's list: everyone with an arrival row at the site
-- on that date, wherever he is registered, with the worker columns the daily
-- screens show (name, card, hiring date, whether a registered photo exists).
-- A site-bound user's own policies show him only his site's workers, and a
-- worker of another site who clocked in here would drop out of his lists; for
-- another site than his own this answers nothing, as his policies do.
-- pomini_day_labor_photos: the registered photos of some of those workers,
-- for the photo screen's cards.
drop function if exists pomini_day_labor(text, text, text);
create function pomini_day_labor(p_comcode text, p_date text, p_scode text)
    returns table (ljuno varchar, lname varchar, rfcode varchar, linal varchar,
                   haslpphoto boolean)
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select l.ljuno, l.lname, l.rfcode, l.linal,
           exists (select from laborphoto f where f.member_mid = l.member_mid
                      and f.lpcomcode = l.lcomcode and f.lpjuno = l.ljuno
                      and f.lpphoto is not null)
      from labor l
     where l.member_mid = pomini_mid() and l.lcomcode = p_comcode
       and coalesce(current_setting('pomini.site', true), '') in ('', p_scode)
       and l.ljuno in (select p.pliwdjuno from pliworkday p
                        where p.member_mid = pomini_mid() and p.pliwdcomcode = p_comcode
                          and p.pliwdnal = p_date and p.pliwdscode = p_scode)
$$;

revoke all on function pomini_day_labor(text, text, text) from public;
grant execute on function pomini_day_labor(text, text, text) to pomini_members;

create or replace function pomini_day_labor_photos(p_comcode text, p_date text, p_scode text,
                                                   p_junos text[])
    returns table (ljuno varchar, lpphoto bytea)
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select f.lpjuno, f.lpphoto
      from laborphoto f
     where f.member_mid = pomini_mid() and f.lpcomcode = p_comcode
       and f.lpjuno = any (p_junos)
       and coalesce(current_setting('pomini.site', true), '') in ('', p_scode)
       and exists (select from pliworkday p
                    where p.member_mid = f.member_mid and p.pliwdcomcode = f.lpcomcode
                      and p.pliwdnal = p_date and p.pliwdjuno = f.lpjuno
                      and p.pliwdscode = p_scode)
$$;

revoke all on function pomini_day_labor_photos(text, text, text, text[]) from public;
grant execute on function pomini_day_labor_photos(text, text, text, text[]) to pomini_members;
