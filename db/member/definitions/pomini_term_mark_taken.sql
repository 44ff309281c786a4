-- pomini_term_mark_taken(site, date, next date, pending, arrival reads (card,
-- time, remark), departure reads (card, time, remark)): marks the reads the
-- day preparation took ("1"), of the session's own member and a site the
-- caller may name, those still pending only. Each read is named exactly by
-- its time and, among the reads taken at that second, by its card and remark.
-- The update runs in the terminal database as one statement per table (its
-- conditions are written so that they can go there whole: no coalesce, no
-- casts to text). Returns the number of reads marked.
create or replace function pomini_term_mark_taken(p_scode text, p_date text, p_next text,
                                                  p_pending text[],
                                                  p_in_card text[], p_in_at timestamp[],
                                                  p_in_bigo text[],
                                                  p_out_card text[], p_out_at timestamp[],
                                                  p_out_bigo text[])
    returns integer
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
    -- Planned with the call's own arrays each time (see pomini_attach_reads).
    set plan_cache_mode = force_custom_plan
as $$
declare
    me varchar := pomini_mid();
    v_null boolean := '' = any (p_pending);
    v_times timestamp[];
    v_keys text[];  -- per time of v_times: chr(2) card chr(1) remark chr(2) ...
    v_in integer := 0;
    v_out integer := 0;
begin
    if me is null then
        raise exception 'no member session' using errcode = '42501';
    end if;
    perform pomini_require_site(p_scode);
    if cardinality(p_in_card) > 0 then
        select array_agg(t order by t), array_agg(k order by t) into v_times, v_keys
          from (select a as t, chr(2) || string_agg(c || chr(1) || coalesce(b, ''), chr(2) || chr(2))
                               || chr(2) as k
                  from unnest(p_in_card, p_in_at, p_in_bigo) as r(c, a, b) group by a) g;
        update pomini_link.plrfin i set plichk = '1'
         where i.member_mid = me and i.pliscode = p_scode and i.plinal = p_date
           and ((i.plichk is null and v_null) or btrim(i.plichk) = any (p_pending))
           and i.plintime = any (v_times)
           and strpos(v_keys[array_position(v_times, i.plintime)],
                      chr(2) || i.plirfcode || chr(1)
                      || (case when i.plbigo is null then '' else i.plbigo end) || chr(2)) > 0;
        get diagnostics v_in = row_count;
    end if;
    if cardinality(p_out_card) > 0 then
        select array_agg(t order by t), array_agg(k order by t) into v_times, v_keys
          from (select a as t, chr(2) || string_agg(c || chr(1) || coalesce(b, ''), chr(2) || chr(2))
                               || chr(2) as k
                  from unnest(p_out_card, p_out_at, p_out_bigo) as r(c, a, b) group by a) g;
        update pomini_link.plrfout o set plochk = '1'
         where o.member_mid = me and o.ploscode = p_scode and o.plonal in (p_date, p_next)
           and ((o.plochk is null and v_null) or btrim(o.plochk) = any (p_pending))
           and o.plouttime = any (v_times)
           and strpos(v_keys[array_position(v_times, o.plouttime)],
                      chr(2) || o.plorfcode || chr(1)
                      || (case when o.plbigo is null then '' else o.plbigo end) || chr(2)) > 0;
        get diagnostics v_out = row_count;
    end if;
    return v_in + v_out;
end
$$;

revoke all on function pomini_term_mark_taken(text, text, text, text[], text[], timestamp[], text[],
                                              text[], timestamp[], text[]) from public;
grant execute on function pomini_term_mark_taken(text, text, text, text[], text[], timestamp[], text[],
                                                 text[], timestamp[], text[]) to pomini_members;
