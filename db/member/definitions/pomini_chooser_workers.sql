-- The worker chooser's list of workers (of another site, or of all but one),
-- with the chooser's columns only: a site-bound user brings workers of other
-- sites to its own.
create or replace function pomini_chooser_workers(p_comcode text, p_scode text, p_except text)
    returns table (ljuno varchar, lname varchar, gubn text, lscode varchar, lonal1 varchar,
                   laboruse varchar, lmag varchar, lsecno text, ldumy text, sname varchar,
                   lccode varchar, cname varchar, locode varchar, oname varchar)
    language sql stable security definer
    set search_path = pg_catalog, public
as $$
    select l.ljuno, l.lname,
           case when l.lmag = '1' then '관리' when l.laboruse = '1' then '마감'
                when coalesce(trim(l.lonal), '') <> '' then '퇴사' else '' end,
           l.lscode, l.lonal1, l.laboruse, l.lmag, l.lsecno, l.ldumy, s.sname, l.lccode, c.cname,
           l.locode, o.oname
    from labor l
    left join site s on s.member_mid = l.member_mid and s.scode = l.lscode
    left join customer c on c.member_mid = l.member_mid and c.ccode = l.lccode
    left join occtype o on o.member_mid = l.member_mid and o.ocode = l.locode
    where l.member_mid = pomini_mid() and l.lcomcode = p_comcode
      and (coalesce(p_scode, '') = '' or l.lscode = p_scode)
      and (coalesce(p_except, '') = '' or coalesce(l.lscode, '') <> p_except)
    order by l.lname
$$;

revoke all on function pomini_chooser_workers(text, text, text) from public;
grant execute on function pomini_chooser_workers(text, text, text) to pomini_members;
