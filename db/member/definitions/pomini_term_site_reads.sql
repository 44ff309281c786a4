-- pomini_term_site_reads(site, date, next date, from, until, face, pending):
-- the terminal reads the day preparation takes its rows from, for the
-- session's own member and a site the caller may name (a site-bound user: his
-- own). Arrival reads of the date; departure reads of the date and the next
-- day from `from` up to `until`. Card reads (never "00000000", "ZZZZZZZZ" or
-- blank), or with `face` face-tablet reads ("ZZZZZZZZ", remark field 7 "M" or
-- "J"). The photo only of reads still pending (check state in `pending`).
-- Every condition runs in the terminal database, and only the photos asked
-- for come here. Two preparations of the
-- same member, site and date take turns: the second reads what the first
-- marked.
create or replace function pomini_term_site_reads(p_scode text, p_date text, p_next text,
                                                  p_from timestamp, p_until timestamp,
                                                  p_face boolean, p_pending text[])
    returns table (kind text, card text, bigo text, at timestamp, pic bytea,
                   regdate timestamp, chk text)
    language plpgsql stable security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
    -- A read without a state is pending when '' is (the conditions below go
    -- to the terminal database as they are written: no coalesce there).
    v_null boolean := '' = any (p_pending);
begin
    if me is null then
        raise exception 'no member session' using errcode = '42501';
    end if;
    perform pomini_require_site(p_scode);
    perform pg_advisory_xact_lock(hashtext('pomini_term_site_reads'),
                                  hashtext(me || '/' || coalesce(p_scode, '') || '/'
                                           || coalesce(p_date, '')));
    return query
    select 'I'::text, i.plirfcode::text, i.plbigo::text, i.plintime::timestamp, i.plinpic,
           i.regdate, i.plichk::text
      from pomini_link.plrfin i
     where i.member_mid = me and i.pliscode = p_scode and i.plinal = p_date
       and ((i.plichk is null and v_null) or btrim(i.plichk) = any (p_pending))
       and ((p_face and i.plirfcode = 'ZZZZZZZZ'
             and btrim(split_part(i.plbigo, '/', 7)) in ('M', 'J'))
         or (not p_face and i.plirfcode not in ('00000000', 'ZZZZZZZZ')
             and btrim(i.plirfcode) <> ''))
    union all
    select 'I', i.plirfcode, i.plbigo, i.plintime, null::bytea, i.regdate, i.plichk
      from pomini_link.plrfin i
     where i.member_mid = me and i.pliscode = p_scode and i.plinal = p_date
       and ((i.plichk is null and not v_null)
            or (i.plichk is not null and not btrim(i.plichk) = any (p_pending)))
       and ((p_face and i.plirfcode = 'ZZZZZZZZ'
             and btrim(split_part(i.plbigo, '/', 7)) in ('M', 'J'))
         or (not p_face and i.plirfcode not in ('00000000', 'ZZZZZZZZ')
             and btrim(i.plirfcode) <> ''))
    union all
    select 'O', o.plorfcode, o.plbigo, o.plouttime, o.ploutpic, o.regdate, o.plochk
      from pomini_link.plrfout o
     where o.member_mid = me and o.ploscode = p_scode and o.plonal in (p_date, p_next)
       and o.plouttime >= p_from and o.plouttime < p_until
       and ((o.plochk is null and v_null) or btrim(o.plochk) = any (p_pending))
       and ((p_face and o.plorfcode = 'ZZZZZZZZ'
             and btrim(split_part(o.plbigo, '/', 7)) in ('M', 'J'))
         or (not p_face and o.plorfcode not in ('00000000', 'ZZZZZZZZ')
             and btrim(o.plorfcode) <> ''))
    union all
    select 'O', o.plorfcode, o.plbigo, o.plouttime, null::bytea, o.regdate, o.plochk
      from pomini_link.plrfout o
     where o.member_mid = me and o.ploscode = p_scode and o.plonal in (p_date, p_next)
       and o.plouttime >= p_from and o.plouttime < p_until
       and ((o.plochk is null and not v_null)
            or (o.plochk is not null and not btrim(o.plochk) = any (p_pending)))
       and ((p_face and o.plorfcode = 'ZZZZZZZZ'
             and btrim(split_part(o.plbigo, '/', 7)) in ('M', 'J'))
         or (not p_face and o.plorfcode not in ('00000000', 'ZZZZZZZZ')
             and btrim(o.plorfcode) <> ''));
end
$$;

revoke all on function pomini_term_site_reads(text, text, text, timestamp, timestamp, boolean, text[])
    from public;
grant execute on function pomini_term_site_reads(text, text, text, timestamp, timestamp, boolean, text[])
    to pomini_members;
